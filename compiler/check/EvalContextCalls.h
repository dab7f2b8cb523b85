// EvalContextCalls: the calls on IEvaluatorContext that generated debugger expressions make.
#pragma once

#include <string>

namespace kavo {

class GenOperand;
class MethodSymbol;
class Name;
class TreeNode;
class Type;

class EvalContextCalls {
  public:
    // The interface method of that name; CompilerFault "non-existing eval context field: "
    // + name when the interface lacks it.
    static MethodSymbol* contextMethod(const std::string& name);
    // "get" / "set" + Byte, Short, Char, Int, Long, Float, Double, Boolean or Object + "Value",
    // chosen by the type's tag (every non-primitive tag takes the Object form).
    static std::string getValueName(Type* type);
    static std::string setValueName(Type* type);

    // aload_1: the frame's handle, the parameter "$context" of eval.
    static void loadContext();
    // The receiver (null: $context), then receiver.getField(name): a handle on the stack.
    static void getField(TreeNode* tree, GenOperand* receiver, Name* name);
    // $context.getStatic(className, fieldName): a handle on the stack.
    static void getStatic(TreeNode* tree, Name* className, Name* fieldName);
    // The array handle and the index are on the stack: getIndexed.
    static void getIndexed(TreeNode* tree);
    // A handle is on the stack (and for a setter the value above it): the getter or setter.
    static void getValue(TreeNode* tree, Type* type);
    static void setValue(TreeNode* tree, Type* type);

    // The invokeinterface of the named member.
    static void call(TreeNode* tree, const std::string& name);
};

}  // namespace kavo
