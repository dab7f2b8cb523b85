abstract class AbstractSuperCallBase {
    abstract void m();
}
class AbstractSuperCall extends AbstractSuperCallBase {
    void m() {
        super.m(); // error 352
    }
}
