// JNI natives of tessaly.pxvn.metadata.NativeMetaData: open, enumerate and free ODBC data sources.
#include <cstdint>

#include "JniArrays.h"
#include "OdbcDriverManager.h"

using namespace pxmetadata;

namespace {

// SQLDataSources takes 16-bit buffer lengths: a larger array offers this much.
constexpr jint kMostOffered = 32767;

SQLHENV toHandle(jint environment) {
    return reinterpret_cast<SQLHENV>(static_cast<uintptr_t>(static_cast<uint32_t>(environment)));
}

// The bytes before the first NUL among `capacity` bytes; all of them when there is none.
jint textLength(const jbyte* text, jint capacity) {
    jint n = 0;
    while (n < capacity && text[n] != 0) ++n;
    return n;
}

}  // namespace

extern "C" {

jint PXMETADATA_JNICALL Java_tessaly_pxvn_metadata_NativeMetaData_getOdbcEnv(JNIEnv*, jobject) {
    SQLHENV environment = nullptr;
    if (SQLAllocEnv(&environment) != SQL_SUCCESS) return 0;
    return static_cast<jint>(reinterpret_cast<uintptr_t>(environment));
}

jint PXMETADATA_JNICALL Java_tessaly_pxvn_metadata_NativeMetaData_freeOdbcEnv(JNIEnv*, jobject,
                                                                            jint environment) {
    return SQLFreeEnv(toHandle(environment));
}

// Byte 0 of each array holds the text's length (its low 8 bits), bytes 1 onward the text and
// its NUL. Null arrays and arrays under 2 bytes answer false without asking the driver manager.
jboolean PXMETADATA_JNICALL Java_tessaly_pxvn_metadata_NativeMetaData_getOdbcDataSource(
    JNIEnv* env, jobject, jint environment, jboolean first, jbyteArray name,
    jbyteArray description) {
    if (!name || !description) return 0;
    JniArrays jni(env);
    jint nameSize = jni.length(name), descriptionSize = jni.length(description);
    if (nameSize < 2 || descriptionSize < 2) return 0;
    jbyte* nameBytes = jni.elements(name);
    jbyte* descriptionBytes = jni.elements(description);
    if (!nameBytes || !descriptionBytes) {
        if (nameBytes) jni.release(name, nameBytes, 0);
        if (descriptionBytes) jni.release(description, descriptionBytes, 0);
        return 0;
    }
    jint nameCapacity = nameSize - 1, descriptionCapacity = descriptionSize - 1;
    int16_t nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = SQLDataSources(
        toHandle(environment), first ? SQL_FETCH_FIRST : SQL_FETCH_NEXT,
        reinterpret_cast<uint8_t*>(nameBytes + 1),
        static_cast<int16_t>(nameCapacity < kMostOffered ? nameCapacity : kMostOffered), &nameLength,
        reinterpret_cast<uint8_t*>(descriptionBytes + 1),
        static_cast<int16_t>(descriptionCapacity < kMostOffered ? descriptionCapacity : kMostOffered),
        &descriptionLength);
    // Recounted whether or not the call succeeded; the driver manager writes nothing after the
    // last source, so the count stays inside the array.
    nameBytes[0] = static_cast<jbyte>(textLength(nameBytes + 1, nameCapacity) & 0xFF);
    descriptionBytes[0] =
        static_cast<jbyte>(textLength(descriptionBytes + 1, descriptionCapacity) & 0xFF);
    jni.release(name, nameBytes, 0);
    jni.release(description, descriptionBytes, 0);
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // extern "C"
