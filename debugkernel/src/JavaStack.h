// A Java thread as the virtual machine's records show it: its record, execution block, names,
// frames with their synthetic source addresses, and its step control word.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "JavaSymbols.h"

namespace dbk {

class JavaValues;

// One frame of a Java thread.
struct JavaFrame {
    uint32_t address = 0;
    int32_t recursion = -1;  // numbers the frames of one method from the oldest (0)
    uint32_t words[11] = {};
    uint32_t localsBase() const { return words[3]; }
    uint32_t caller() const { return words[4]; }
    uint32_t pc() const { return words[6]; }
    uint32_t method() const { return words[7]; }
};

// The synthetic address of a source position: bit 31, the file number in bits 16-30 and the
// line in bits 0-15; 0x80000000 alone when the line is unknown.
uint32_t javaSyntheticAddress(int32_t fileNumber, uint32_t line);

// Counts the Java threads that step and keeps the virtual machine's step-enable word: 1 while
// the count is above 0.
class JavaStepCount {
  public:
    JavaStepCount(JavaMemory& mem) : mem_(mem) {}
    uint32_t enableWord = 0;  // address, from the ready event
    int32_t count = 0;
    void up();
    void down();

  private:
    JavaMemory& mem_;
};

class JavaStack {
  public:
    JavaStack(JavaFiles& files) : files_(files), mem_(files.memory()) {}

    // Reads the 48-byte record at address, its execution block and the names. False when the
    // record or the block cannot be read.
    bool readRecord(uint32_t address);
    // Re-reads the record and the block (before the step control word is written).
    bool refresh();
    // Walks the frames from the block's current frame (frames with a method only). False when
    // there is no current frame.
    bool loadFrames();
    void unloadFrames() { frames.clear(); loaded = false; }

    uint32_t osThreadId() const;
    uint32_t blockWord(uint32_t offset) const;
    // Frame n counted from 1 at the top; null when there is none.
    const JavaFrame* frame(int32_t n) const;
    // The method and line of a frame; line 0 when unknown.
    JavaMethod* methodOf(const JavaFrame& f) const { return files_.methodByRecord(f.method()); }
    uint32_t lineOf(const JavaFrame& f) const;
    uint32_t addressOf(const JavaFrame& f) const;
    // The top frame's synthetic address (0x80000000 when unknown).
    uint32_t currentAddress() const;
    // "name() : line, class, source" of frame n; empty when the frame, method or line is not found.
    std::string callHeader(int32_t n) const;
    // Numbers the frames of frame n's method from the oldest; answers frame n's number.
    int32_t recursionOf(int32_t n);
    // The frame running method m whose recursion number is k (k <= 0: the oldest); null when
    // there are fewer.
    const JavaFrame* frameOfMethod(JavaMethod* m, int32_t k);
    // Sets the step mode: writes 0, 1 or (over) the top frame's method record into the step
    // control word and keeps the step count. False when over finds no top frame.
    bool setStepMode(int32_t mode, JavaStepCount& count);

    uint32_t recordAddress = 0;
    uint8_t record[48] = {};
    uint32_t block = 0;
    uint8_t blockCopy[44] = {};
    std::string name, groupName;
    std::vector<JavaFrame> frames;  // top first
    bool loaded = false;
    int32_t stepMode = 0;

  private:
    void readNames();

    JavaFiles& files_;
    JavaMemory& mem_;
};

}  // namespace dbk
