#pragma once

// Tokenizer, syntax check and operator-precedence evaluator of formulas.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TExpression;

enum TOpType {
  otFunction,
  otOpnd,
  otPlus,
  otMinus,
  otMultiply,
  otDivide,
  otLeftPh,
  otRightPh,
  otFuncBegin,
  otSharp,
  otComma,
};

inline constexpr std::uint32_t CONST_DATAINFO_ISSTRING = 0x40000000u;
inline constexpr std::uint32_t CONST_DATAINFO_ISERROR = 0x80000000u;

// Row: operator on top of the stack; column: incoming operator. Both in the order
// + - * / ( ) FuncBegin # ,   "0" is a syntax error.
extern ZARU_EXPORT const char* const conPRI[9][9];

class ZARU_EXPORT TToken {
 public:
  // Classifies the text; a name the registry knows becomes a function, a quoted operand loses its
  // quotes and is marked as text.
  TToken(const std::string& text, int order, TExpression* expression);
  TToken(const std::string& text, TOpType kind, int order, std::uint32_t dataInfo = 0);

  const std::string& Text() const { return FText; }
  TOpType Kind() const { return FKind; }
  int Order() const { return FOrder; }
  std::uint32_t DataInfo() const { return FDataInfo; }
  bool IsString() const { return (FDataInfo & CONST_DATAINFO_ISSTRING) != 0; }
  bool IsOperand() const { return FKind == otFunction || FKind == otOpnd; }

  // The table entry for two operator tokens; "" when either is a function or an operand.
  std::string CalcPRI(const TToken& incoming) const;

 private:
  std::string FText;
  TOpType FKind;
  int FOrder;
  std::uint32_t FDataInfo = 0;
};

class ZARU_EXPORT TCalExpression {
 public:
  TCalExpression(const std::string& text, TExpression* expression);
  ~TCalExpression();

  // Syntax check of the text without its final "#"; sets ErrorText on failure.
  bool Check();
  std::unique_ptr<TToken> GetToken();
  // The value, or "" on any error of the formula itself (ErrorText tells which). Errors raised by
  // a function (unknown name, bad argument) propagate to the caller.
  std::string ReducedExp();
  // Data-info flags of the last result.
  std::uint32_t ResultDataInfo() const { return FResultDataInfo; }

  // A non-arithmetic operator gives an operand flagged CONST_DATAINFO_ISERROR.
  std::unique_ptr<TToken> Operate(const TToken& left, const TToken& op, const TToken& right);
  std::unique_ptr<TToken> FuncOp(const TToken& function, std::vector<std::unique_ptr<TToken>> params);

  const std::string& Text() const { return FText; }
  const std::string& ErrorText() const { return FErrorText; }
  bool Debug = false;
  const std::vector<std::string>& Trace() const { return FTrace; }

 private:
  void traceStep();

  std::string FText;
  std::size_t FPos = 0;  // next byte to read
  TExpression* FExpression;
  std::vector<std::unique_ptr<TToken>> FOperators;
  std::vector<std::unique_ptr<TToken>> FOperands;
  std::unique_ptr<TToken> FCurrent;
  // The last token read, for telling a unary minus from a binary one.
  TOpType FPreviousKind = otSharp;
  bool FHasPrevious = false;
  int FOrder = 0;
  std::string FErrorText;
  std::uint32_t FResultDataInfo = 0;
  std::vector<std::string> FTrace;
};
