// Marks serialisable classes; arrays implement it.
package java.io;

public interface Serializable {
}
