/*
 * Holds one constant row per instruction kind and hands out the row for a kind by using the kind's
 * number as the index. The writers let the row steer them: they take the rule's name from it, pass
 * C when carry_in is set and ask for the masked template when masked is set. Kinds that share a
 * computation share a rule and differ in keeps_result, as SUB and CMP do with sub8. The order of
 * the rows is therefore part of the table's meaning, and it is checked at compile time.
 */
#include "insn_forms.h"

#include <array>

namespace recomp {

namespace {

using m6809::kind;
using f = insn_family;

// One row per kind, in the order of m6809::kind (checked below).
// clang-format off
constexpr insn_form forms[] = {
  // kind              family                 rule8     rule16   masked carry  keeps  logic
  {kind::none,          f::none,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::neg,           f::read_modify_write, "neg8",   nullptr, false, false, true,  nullptr},
  {kind::com,           f::read_modify_write, "com8",   nullptr, false, false, true,  nullptr},
  {kind::lsr,           f::read_modify_write, "lsr8",   nullptr, false, false, true,  nullptr},
  {kind::ror,           f::read_modify_write, "ror8",   nullptr, false, true,  true,  nullptr},
  {kind::asr,           f::read_modify_write, "asr8",   nullptr, false, false, true,  nullptr},
  {kind::asl,           f::read_modify_write, "asl8",   nullptr, false, false, true,  nullptr},
  {kind::rol,           f::read_modify_write, "rol8",   nullptr, false, true,  true,  nullptr},
  {kind::dec,           f::read_modify_write, "dec8",   nullptr, true,  false, true,  nullptr},
  {kind::inc,           f::read_modify_write, "inc8",   nullptr, true,  false, true,  nullptr},
  {kind::tst,           f::read_modify_write, nullptr,  nullptr, false, false, false, nullptr},
  {kind::clr,           f::read_modify_write, nullptr,  nullptr, false, false, true,  nullptr},
  {kind::sub,           f::alu,               "sub8",   "sub16", true,  false, true,  nullptr},
  {kind::cmp,           f::alu,               "sub8",   "sub16", true,  false, false, nullptr},
  {kind::sbc,           f::alu,               "sub8",   nullptr, true,  true,  true,  nullptr},
  {kind::and_,          f::alu,               nullptr,  nullptr, false, false, true,  "&"},
  {kind::bit,           f::alu,               nullptr,  nullptr, false, false, false, "&"},
  {kind::load,          f::transfer,          nullptr,  nullptr, false, false, true,  nullptr},
  {kind::store,         f::transfer,          nullptr,  nullptr, false, false, true,  nullptr},
  {kind::eor,           f::alu,               nullptr,  nullptr, false, false, true,  "^"},
  {kind::adc,           f::alu,               "add8",   nullptr, true,  true,  true,  nullptr},
  {kind::or_,           f::alu,               nullptr,  nullptr, false, false, true,  "|"},
  {kind::add,           f::alu,               "add8",   "add16", true,  false, true,  nullptr},
  {kind::lea,           f::transfer,          nullptr,  nullptr, false, false, true,  nullptr},
  {kind::push,          f::stack,             nullptr,  nullptr, false, false, false, nullptr},
  {kind::pull,          f::stack,             nullptr,  nullptr, false, false, false, nullptr},
  {kind::transfer,      f::transfer,          nullptr,  nullptr, false, false, true,  nullptr},
  {kind::exchange,      f::transfer,          nullptr,  nullptr, false, false, true,  nullptr},
  {kind::branch_always, f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::branch_never,  f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::branch_if,     f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::jump,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::call,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::ret,           f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::rti,           f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::swi,           f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::swi2,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::swi3,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::cwai,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::sync,          f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::nop,           f::flow,              nullptr,  nullptr, false, false, false, nullptr},
  {kind::abx,           f::alu,               nullptr,  nullptr, false, false, true,  nullptr},
  {kind::mul,           f::alu,               "mul8",   nullptr, false, false, true,  nullptr},
  {kind::sex,           f::alu,               "sex8",   nullptr, false, false, true,  nullptr},
  {kind::daa,           f::alu,               nullptr,  nullptr, false, false, true,  nullptr},
  {kind::orcc,          f::alu,               nullptr,  nullptr, false, false, true,  nullptr},
  {kind::andcc,         f::alu,               nullptr,  nullptr, false, false, true,  nullptr},
};
// clang-format on

constexpr size_t kind_count = static_cast<size_t>(kind::andcc) + 1;
// The array takes its length from its rows, so a forgotten or doubled row shows up here as a wrong
// count. The expected count is derived from andcc, which has to be the last kind; a new kind
// placed after it must take its place in kind_count.
static_assert(std::size(forms) == kind_count, "one form per kind of the instruction table");

// The count alone would not notice two swapped rows, which would give both kinds the other's rule.
// Comparing each row's own kind with its index does: if the row for com stood at index 1, where
// neg belongs, the comparison would fail there.
constexpr bool in_kind_order() {
  for (size_t i = 0; i < std::size(forms); ++i)
    if (static_cast<size_t>(forms[i].what) != i) return false;
  return true;
}
// This makes a misplaced row a build error, so form_of can index without searching or comparing
// kinds at run time.
static_assert(in_kind_order(), "the forms follow the order of m6809::kind");

}  // namespace

// The reference is to a constant with static storage, so callers may keep it for as long as they
// like.
const insn_form& form_of(m6809::kind k) {
  const size_t i = static_cast<size_t>(k);
  // A number beyond the table gets the row of kind::none, whose family has nothing to translate
  // and whose rule names are null. Callers therefore always receive a valid row, but must not
  // build text from a rule name before knowing that the kind has one.
  return i < std::size(forms) ? forms[i] : forms[0];
}

}  // namespace recomp
