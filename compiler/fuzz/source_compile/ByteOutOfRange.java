class ByteOutOfRange {
    byte ok = 100;
    byte bad = 300; // error 355
}
