class ResolveVariableNotFound {
    int f() {
        return missing; // error 300
    }
}
