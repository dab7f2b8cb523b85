// An undefined name is reported once; every expression or statement built on it stays silent.
class ErroneousOperandsStaySilent {
    void f(int[] a, int i, String s) {
        i = -missing; // error 300
        i = missing + 1; // error 300
        s = "" + missing; // error 300
        s = (String) missing; // error 300
        i = missing ? 1 : 2; // error 300
        i = a[missing]; // error 300
        i = missing[0]; // error 300
        i += missing; // error 300
        missing++; // error 300
        s = missing.toString(); // error 300
        if (missing instanceof String) // error 300
            return;
        if (missing == s) // error 300
            return;
        if (!missing) // error 300
            return;
        a = new int[] {missing, 1}; // error 300
        a = new int[missing]; // error 300
        s = new String(missing); // error 300
        switch (missing) { // error 300
        case 1:
            break;
        }
        synchronized (missing) { // error 300
        }
        while (missing) { // error 300
        }
        for (int k = 0; k < missing; k++) { // error 300
        }
        throw missing; // error 300
    }

    int g() {
        return missing; // error 300
    }

    void h() {
        Missing m = new Missing(); // error 300, error 300
        m.run();
    }

    Object k(String s) {
        int n = s.length(missing); // error 300
        return new ErroneousOperandsStaySilent(missing); // error 300
    }
}
