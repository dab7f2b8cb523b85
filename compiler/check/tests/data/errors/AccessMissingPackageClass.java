// A class name in an existing package that has no such class cannot be loaded.
class AccessMissingPackageClass {
    java.util.Missing m; // error 302
}
