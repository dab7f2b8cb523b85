// The three byte-array functions of the JNI environment's function table that PXMetaData calls.
#pragma once

#include <cstdint>

namespace pxmetadata {

using jint = int32_t;
using jbyte = int8_t;
using jboolean = uint8_t;
using jobject = void*;
using jbyteArray = jobject;

#define PXMETADATA_JNICALL __attribute__((stdcall))

// The JNI environment: a pointer to the function table.
struct JNIEnv {
    void* const* functions;
};

// Calls through the table by the functions' fixed indexes.
class JniArrays {
  public:
    explicit JniArrays(JNIEnv* env) : env_(env) {}

    jint length(jbyteArray array) const {
        return call<jint (PXMETADATA_JNICALL*)(JNIEnv*, jbyteArray)>(kGetArrayLength)(env_, array);
    }
    // The elements, without asking whether they are a copy.
    jbyte* elements(jbyteArray array) const {
        return call<jbyte* (PXMETADATA_JNICALL*)(JNIEnv*, jbyteArray, jboolean*)>(
            kGetByteArrayElements)(env_, array, nullptr);
    }
    // Mode 0 copies the bytes back into the array and frees the buffer.
    void release(jbyteArray array, jbyte* elements, jint mode) const {
        call<void (PXMETADATA_JNICALL*)(JNIEnv*, jbyteArray, jbyte*, jint)>(
            kReleaseByteArrayElements)(env_, array, elements, mode);
    }

  private:
    static constexpr int kGetArrayLength = 171;
    static constexpr int kGetByteArrayElements = 184;
    static constexpr int kReleaseByteArrayElements = 192;

    template <class F>
    F call(int index) const {
        return reinterpret_cast<F>(env_->functions[index]);
    }

    JNIEnv* env_;
};

}  // namespace pxmetadata
