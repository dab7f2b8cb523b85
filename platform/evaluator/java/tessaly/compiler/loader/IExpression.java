// IExpression: what every compiled debugger expression implements.
package tessaly.compiler.loader;

public interface IExpression {
    /** Evaluates the expression in the frame that context stands for; primitives come boxed. */
    Object eval(IEvaluatorContext context);
}
