// javac: accepts
interface I { class C { } int X = 1; }
//            ^ 222

