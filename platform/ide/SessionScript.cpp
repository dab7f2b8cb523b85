// The session-script interpreter and the source markers it resolves.
#include "SessionScript.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ide {

namespace {

// Interprets a debugger session script line by line: each line is split into a command word and an
// argument, marker references in the argument become line numbers, and the command goes to one
// backend call. The text a command answers is kept, so that a following expect or match line can
// be compared with it. The marker table has to be filled from the sources first; its lookups go by
// lower-cased base file name and answer 0 for what they do not know. The helpers report bad input
// by 0 or false, and runSession turns that into a message with the script line and stops there.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string baseName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    std::string b = cut == std::string::npos ? path : path.substr(cut + 1);
    for (char& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
    return b;
}

// The first character outside this set ends a marker name in addFile.
bool isName(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A line number, or @marker of the file; 0 when neither.
int lineOf(const std::string& file, const std::string& text, const MarkerTable& markers) {
    if (!text.empty() && text[0] == '@') return markers.line(file, text.substr(1));
    // Nine digits at most keep the value within an int: 999999999 fits, while ten digits could
    // overflow atoi.
    if (text.empty() || text.size() > 9) return 0;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::atoi(text.c_str());
}

// An exception code: hexadecimal with 0x, else decimal, all of 32 bits.
bool codeOf(const std::string& text, uint32_t& code) {
    // Ten characters are enough for the largest value in both forms, 0xFFFFFFFF and 4294967295.
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // strtoull itself would take a sign or leading blanks, so the first character has to be a
    // digit; *end catches trailing text, as in 0x12z. The range is checked in 64 bits, before the
    // cast could drop the upper half: 4294967296 has ten characters and is refused here.
    if (*end || v > 0xFFFFFFFFull || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    code = uint32_t(v);
    return true;
}

// "LOW-HIGH" or one "CODE" per word.
bool rangesOf(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    // Empty text has no words and so succeeds without ranges, which is how a bare exceptions
    // command passes an empty list.
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        size_t dash = w.find('-');
        uint32_t low = 0, high = 0;
        if (dash == std::string::npos) {
            if (!codeOf(w, low)) return false;
            high = low;
        } else if (!codeOf(w.substr(0, dash), low) || !codeOf(w.substr(dash + 1), high) ||
                   low > high) {
            // A missing bound is an empty string, which codeOf refuses, so -5 and 0xC0000094- both
            // end here. Ranges found before the bad word stay in out; runSession drops them on
            // false.
            return false;
        }
        out.push_back({low, high});
    }
    return true;
}

// Replaces each {FILE:marker} by the marker's line; false with the reason for an unknown one.
bool expandMarkers(std::string& text, const MarkerTable& markers, std::string& err) {
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
        size_t close = text.find('}', open);
        size_t colon = text.find(':', open);
        if (close == std::string::npos || colon == std::string::npos || colon > close) {
            // Braces without a colon inside are ordinary text. The search has to move on by one,
            // or it would find this same brace again without end.
            ++open;
            continue;
        }
        std::string file = text.substr(open + 1, colon - open - 1);
        std::string name = text.substr(colon + 1, close - colon - 1);
        int line = markers.line(file, name);
        if (line <= 0) {
            err = "no marker " + name + " in " + file;
            return false;
        }
        std::string number = std::to_string(line);
        text.replace(open, close - open + 1, number);
        open += number.size();
    }
    return true;
}

// "into", "over", "out" after step; "into", "over" after stepi.
bool stepKind(const std::string& cmd, const std::string& arg, StepKind& how) {
    if (cmd == "step" && arg == "into") how = StepKind::StatementInto;
    else if (cmd == "step" && arg == "over") how = StepKind::StatementOver;
    else if (cmd == "stepi" && arg == "into") how = StepKind::InstructionInto;
    else if (cmd == "stepi" && arg == "over") how = StepKind::InstructionOver;
    else return false;
    return true;
}

// The log's records as "#N text" separated by " | "; false when a number does not follow the
// one before it.
bool listEvents(const std::vector<LoggedEvent>& records, std::string& out) {
    out.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        // Only neighbours are compared, so a listing may begin at any number: 3, 4, 5 passes,
        // while 1, 3 and 2, 2 fail. The message then replaces the partial listing in out.
        if (i > 0 && records[i].number != records[i - 1].number + 1) {
            out = "event numbers not consecutive: " + std::to_string(records[i].number) +
                  " after " + std::to_string(records[i - 1].number);
            return false;
        }
        out += (i ? " | #" : "#") + std::to_string(records[i].number) + " " + records[i].text;
    }
    if (records.empty()) out = "no events";
    return true;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& text) {
    // Greedy matching with one backtrack point: the last * seen.
    size_t p = 0, t = 0, star = std::string::npos, from = 0;
    // A * at first stands for nothing. On a later mismatch it takes one more character and
    // matching restarts behind it: for a*c on abbbc, from moves from 1 to 4, where c matches.
    // Earlier stars need no retry, because the part before the latest star has already matched at
    // its earliest place.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            from = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++from;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so nothing but stars may be left of the pattern: a*c* matches
    // abbbcd, a*c does not.
    return p == pattern.size();
}

bool MarkerTable::addFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // Files with the same base name share one entry, and a marker name that occurs twice keeps its
    // last line.
    auto& names = lines_[baseName(path)];
    std::string text;
    for (int n = 1; std::getline(in, text); ++n)
        for (size_t at = text.find("LINE:"); at != std::string::npos;
             at = text.find("LINE:", at + 5)) {
            size_t end = at + 5;
            while (end < text.size() && isName(text[end])) ++end;
            // A LINE: with no name behind it is passed over. The search goes on after it, so one
            // source line can hold several markers.
            if (end > at + 5) names[text.substr(at + 5, end - at - 5)] = n;
        }
    return true;
}

int MarkerTable::line(const std::string& file, const std::string& name) const {
    auto f = lines_.find(baseName(file));
    // Source lines count from 1, which leaves 0 free to mean an unknown file or marker.
    if (f == lines_.end()) return 0;
    auto l = f->second.find(name);
    return l == f->second.end() ? 0 : l->second;
}

SessionResult runSession(const std::string& script, SessionBackend& backend,
                         const MarkerTable& markers) {
    SessionResult result;
    std::istringstream lines(script);
    std::string raw, last;
    bool haveLast = false;
    // Returns a copy of the filled result, so an error is left with a single return; the
    // transcript gathered so far stays in it.
    auto fail = [&](int n, const std::string& why) {
        result.ok = false;
        result.failedLine = n;
        result.message = "line " + std::to_string(n) + ": " + why;
        return result;
    };
    for (int n = 1; std::getline(lines, raw); ++n) {
        std::string text = trim(raw);
        // Skipped lines still count in n, so messages name the line's place in the script. Only a
        // # at the start makes a comment; an argument such as #7 keeps its #.
        if (text.empty() || text[0] == '#') continue;
        size_t space = text.find_first_of(" \t");
        std::string cmd = text.substr(0, space);
        std::string arg = space == std::string::npos ? "" : trim(text.substr(space));
        std::string err;
        if (!expandMarkers(arg, markers, err)) return fail(n, err);
        if (cmd == "expect" || cmd == "match") {
            // A flag is needed beside last, because a command may answer empty text.
            if (!haveLast) return fail(n, cmd + " without a command before it");
            bool same = cmd == "expect" ? last == arg : wildcardMatch(arg, last);
            if (!same) return fail(n, "expected \"" + arg + "\", got \"" + last + "\"");
            // last stays as it is, so several expectations can test the same answer.
            continue;
        }
        std::string out;
        bool ok = false;
        StepKind how;
        if (cmd == "start" && !arg.empty()) {
            ok = backend.start(arg, out);
        } else if (cmd == "break") {
            size_t colon = arg.rfind(':');
            if (colon == std::string::npos || colon == 0) return fail(n, "break needs FILE:LINE");
            std::string file = arg.substr(0, colon);
            int line = lineOf(file, arg.substr(colon + 1), markers);
            if (line <= 0) return fail(n, "no line " + arg.substr(colon + 1) + " in " + file);
            ok = backend.breakAt(file, line, out);
        } else if (cmd == "run" && arg.empty()) {
            ok = backend.run(out);
        } else if (cmd == "reg" && !arg.empty()) {
            ok = backend.reg(arg, out);
        } else if (cmd == "mem") {
            // The count follows the last blank, so the address expression may hold blanks itself.
            // Without a blank the count is empty, lineOf gives 0 and the command is refused before
            // cut is used.
            size_t cut = arg.find_last_of(" \t");
            std::string count = cut == std::string::npos ? "" : arg.substr(cut + 1);
            int bytes = lineOf("", count, markers);
            if (bytes <= 0 || bytes > 4096) return fail(n, "mem needs ADDRESS COUNT (1-4096)");
            ok = backend.memory(trim(arg.substr(0, cut)), uint32_t(bytes), out);
        } else if (cmd == "eval" && !arg.empty()) {
            ok = backend.evaluate(arg, out);
        } else if (cmd == "modify" && !arg.empty()) {
            ok = backend.modify(arg, out);
        } else if (cmd == "inspect" && !arg.empty()) {
            ok = backend.inspect(arg, out);
        } else if (cmd == "stack") {
            // Without an argument 0 is passed, which asks for all frames; a written 0 is refused
            // like any other text that is not a positive number.
            int frames = arg.empty() ? 0 : lineOf("", arg, markers);
            if (!arg.empty() && frames <= 0) return fail(n, "stack takes a frame count");
            ok = backend.callStack(uint32_t(frames), out);
        } else if (cmd == "terminate" && arg.empty()) {
            ok = backend.terminate(out);
        } else if (cmd == "exceptions") {
            std::vector<std::pair<uint32_t, uint32_t>> ranges;
            if (!rangesOf(arg, ranges))
                return fail(n, "exceptions takes LOW-HIGH ranges or codes (low <= high)");
            ok = backend.exceptionRanges(ranges, out);
        } else if (cmd == "xevbreak" && arg.empty()) {
            ok = backend.exceptionEvents(out);
        } else if (cmd == "xev") {
            ok = backend.exceptionReport(arg, out);
        } else if (cmd == "restart" && arg.empty()) {
            ok = backend.restart(out);
        } else if (cmd == "version" && arg.empty()) {
            ok = backend.version(out);
        } else if (cmd == "run" && arg == "source") {
            ok = backend.runToSource(out);
        } else if (stepKind(cmd, arg, how)) {
            ok = backend.step(how, out);
        } else if (cmd == "step" && arg == "out") {
            ok = backend.stepOut(out);
        } else if (cmd == "watch") {
            // watch write|access ADDRESS-EXPRESSION LENGTH, or watch code ADDRESS-EXPRESSION
            size_t space = arg.find_first_of(" \t");
            std::string kind = arg.substr(0, space);
            std::string rest = space == std::string::npos ? "" : trim(arg.substr(space));
            std::string address = rest;
            int bytes = 1;
            bool code = kind == "code";
            if (!code) {
                // As with mem, the last blank splits: counter + 4 8 gives the address counter + 4
                // and the length 8. A code watch skips this and keeps its whole rest as the
                // address, with length 1.
                size_t cut = rest.find_last_of(" \t");
                bytes = cut == std::string::npos ? 0 : lineOf("", rest.substr(cut + 1), markers);
                address = cut == std::string::npos ? "" : trim(rest.substr(0, cut));
            }
            if ((kind != "write" && kind != "access" && !code) || address.empty() || bytes <= 0 ||
                bytes > 4096)
                return fail(n, "watch needs write|access ADDRESS LENGTH (1-4096) or code ADDRESS");
            WatchKind k = code ? WatchKind::Code
                          : kind == "write" ? WatchKind::Write
                                            : WatchKind::Access;
            ok = backend.watch(k, address, uint32_t(bytes), out);
        } else if (cmd == "unwatch") {
            int number = lineOf("", arg, markers);
            if (number <= 0) return fail(n, "unwatch needs a watch number");
            ok = backend.unwatch(number, out);
        } else if (cmd == "events" && arg.empty()) {
            std::vector<LoggedEvent> records;
            // The listing is made only when the backend succeeded; otherwise out keeps the
            // backend's reason.
            ok = backend.events(records, out) && listEvents(records, out);
        } else if (cmd == "clear" && arg == "events") {
            ok = backend.clearEvents(out);
        } else if (cmd == "disasm") {
            size_t cut = arg.find_last_of(" \t");
            std::string count = cut == std::string::npos ? "" : arg.substr(cut + 1);
            int lines = lineOf("", count, markers);
            if (lines <= 0 || lines > 256) return fail(n, "disasm needs ADDRESS COUNT (1-256)");
            ok = backend.disasm(trim(arg.substr(0, cut)), uint32_t(lines), out);
        } else if (cmd == "kernel") {
            // kernel option N VALUE
            std::istringstream words(arg);
            std::string option, number, value, extra;
            words >> option >> number >> value >> extra;
            int which = lineOf("", number, markers);
            // lineOf answers 0 for bad text too, so a real zero has to be recognised by its
            // spelling.
            bool zero = value == "0";
            int v = zero ? 0 : lineOf("", value, markers);
            if (option != "option" || which <= 0 || (!zero && v <= 0) || !extra.empty())
                return fail(n, "kernel needs option N VALUE");
            ok = backend.kernelOption(uint32_t(which), uint32_t(v), out);
        } else if (cmd == "adopted" && arg.empty()) {
            ok = backend.adopted(out);
        } else if (cmd == "checker" && arg.empty()) {
            ok = backend.memoryChecker(out);
        } else if (cmd == "reasons" && arg.empty()) {
            ok = backend.stopReasons(out);
        } else {
            // Known commands with a wrong argument come here as well, for example step without a
            // kind.
            return fail(n, "unknown command: " + text);
        }
        // Stored before ok is tested, so a failing command appears with its reason. text is the
        // line as written, with its markers not expanded.
        result.transcript.push_back(text + " => " + out);
        if (!ok) return fail(n, cmd + " failed: " + out);
        last = out;
        haveLast = true;
    }
    return result;
}

}  // namespace ide
