// IEvaluatorContext: how a compiled debugger expression reaches the debugged program's values.
package tessaly.compiler.loader;

/**
 * A handle on a value of the debugged program: the frame itself (the handle an expression's
 * eval method receives), a local variable, this, a field, a static field or an array element.
 * A generated expression never touches the debugged program's objects directly: it asks the
 * frame's handle for further handles and reads or writes the values they stand for.
 */
public interface IEvaluatorContext {
    /** The handle of a local variable, a field or "this", named in this handle's frame or object. */
    IEvaluatorContext getField(String name);

    /** The handle of the static field fieldName of the class with the full name className. */
    IEvaluatorContext getStatic(String className, String fieldName);

    /** The handle of the element at index of the array this handle stands for. */
    IEvaluatorContext getIndexed(int index);

    byte getByteValue();

    short getShortValue();

    char getCharValue();

    int getIntValue();

    long getLongValue();

    float getFloatValue();

    double getDoubleValue();

    boolean getBooleanValue();

    /** The value of a reference: whatever the context uses to stand for the object (its handle). */
    Object getObjectValue();

    void setByteValue(byte value);

    void setShortValue(short value);

    void setCharValue(char value);

    void setIntValue(int value);

    void setLongValue(long value);

    void setFloatValue(float value);

    void setDoubleValue(double value);

    void setBooleanValue(boolean value);

    void setObjectValue(Object value);
}
