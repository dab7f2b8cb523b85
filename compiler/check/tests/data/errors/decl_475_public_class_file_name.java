public class Foo {} // warning 475
