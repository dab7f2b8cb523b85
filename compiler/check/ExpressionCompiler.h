// ExpressionCompiler: compiles one debugger expression, as if it stood at a line of a checked
// source, into a small class implementing IExpression.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

class CheckContext;
class CompilationUnitNode;
class Name;
class TreeNode;

class ExpressionCompiler {
  public:
    // Set while the expression itself is attributed (not the debugged source around it).
    static inline bool attributing = false;

    // The class file of class `className` in package `packageName` whose eval returns
    // packageName.EvalSupport.box(expression), the expression attributed in `context`.
    // Errors end as EvalFault (through the installed reporter); a generation failure as the
    // CompilerFault "genCode - " + its text.
    static std::vector<uint8_t> compileExpression(const std::string& packageName,
                                                  const std::string& className,
                                                  TreeNode* expression, CheckContext* context);

    // The unit of the expression class around `value` (already attributed): declared,
    // completed and checked around a placeholder, then given the value.
    static CompilationUnitNode* buildLineUnit(const std::string& packageName,
                                              const std::string& className, TreeNode* value);

    // The recorded context of the innermost class, method, block or for statement that starts
    // at or before the line, searched from `best`; `best` when none.
    static CheckContext* findStatementAtLine(TreeNode* tree, CheckContext* best, int32_t line);

    // A dotted text as an identifier under a chain of selections (position 0).
    static TreeNode* qualifiedName(const std::string& dotted);

    // Installs the searches and the expression compiler in the compile driver's debugger
    // services.
    static void initClass();
    // Installs the evaluation-mode operands in GenOperand::evalPort.
    static void installOperands();
    // Returns the evaluation-mode operands to their pools.
    static void releaseOperands();
};

}  // namespace kavo
