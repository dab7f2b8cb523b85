// AccessBrokenClassFileData.class beside this file is no class file: using the class reports the
// reading failure.
class AccessBrokenClassFile {
    AccessBrokenClassFileData d; // error 302
}
