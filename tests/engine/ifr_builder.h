// IFR opcodes assembled byte by byte for the form parser's and the callbacks' tests.
#pragma once
#include <initializer_list>

#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "tests/platform/hii_fixture.h"

namespace ifr_build {

using engine::ifr::Op;
using hii_test::Append;
using hii_test::Bytes;
using hii_test::Put16;
using hii_test::PutGuid;

inline constexpr efi::Guid kFormsetGuid = efi::MakeGuid("5C0E2A71-3B9D-4F6E-A812-C4D7E9F01B36");
inline constexpr efi::Guid kStoreGuid = efi::MakeGuid("E1A7B3C5-2D4F-4A68-9B0C-7D5E3F1A2B94");
inline constexpr efi::Guid kForeignClassGuid = efi::MakeGuid("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
// The ids of two kinds of store: kStore for buffer or EFI variable stores, kNames for name/value
// stores.
inline constexpr uint16_t kStore = 1, kNames = 2;

// The second byte holds the length, header included, in its low seven bits and the scope flag in
// the top one. A payload must therefore stay within 125 bytes, or the length would spill into the
// flag.
inline Bytes Op_(Op code, const Bytes& payload = {}, bool scope = false) {
  Bytes b{uint8_t(code), uint8_t((2 + payload.size()) | (scope ? 0x80 : 0))};
  Append(b, payload);
  return b;
}
// IFR fields are little-endian: 0x1234 becomes 0x34, 0x12.
inline Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) Append(out, p);
  return out;
}
inline Bytes End() { return Op_(Op::End); }

// Opens a scope and leaves it open: the caller adds End() after the last form. With one class the
// payload is 37 bytes, so the length byte is 39 with the scope bit, 0xA7. The same class GUID is
// repeated class_count times.
inline Bytes FormSet(const efi::Guid& class_guid, uint8_t class_count = 1) {
  Bytes p;
  PutGuid(p, kFormsetGuid);
  Append(p, Cat({U16(1), U16(1), {class_count}}));
  for (uint8_t i = 0; i < class_count; i++) PutGuid(p, class_guid);
  return Op_(Op::FormSet, p, true);
}
// The name is single-byte text with its terminating zero, which counts towards the opcode's
// length.
inline Bytes VarStore(uint16_t id, uint16_t size, const char* name) {
  Bytes p;
  PutGuid(p, kStoreGuid);
  Append(p, Cat({U16(id), U16(size)}));
  for (const char* c = name; *c; c++) p.push_back(uint8_t(*c));
  p.push_back(0);
  return Op_(Op::VarStore, p);
}
inline Bytes NameValueStore(uint16_t id) {
  Bytes p = U16(id);
  PutGuid(p, kStoreGuid);
  return Op_(Op::VarStoreNameValue, p);
}
// Closes its own scope, so body must be balanced. The title is string 2.
inline Bytes Form(uint16_t id, const Bytes& body) {
  return Cat({Op_(Op::Form, Cat({U16(id), U16(2)}), true), body, End()});
}
// The 11 bytes that open every question: prompt 3, help 4, question id, store id, offset within
// the store, flags.
inline Bytes Header(uint16_t qid, uint16_t store, uint16_t info, uint8_t flags = 0) {
  return Cat({U16(3), U16(4), U16(qid), U16(store), U16(info), {flags}});
}
// With an empty scope neither the scope bit nor an END is written; the two must come together, or
// the parser's nesting would be off by one.
inline Bytes CheckBox(uint16_t qid, uint16_t store, uint16_t offset, uint8_t box_flags = 0,
                      const Bytes& scope = {}) {
  Bytes op = Op_(Op::CheckBox, Cat({Header(qid, store, offset), {box_flags}}), !scope.empty());
  return scope.empty() ? op : Cat({op, scope, End()});
}
// A one-byte NUMERIC.
inline Bytes Numeric(uint16_t qid, uint16_t store, uint16_t offset, const Bytes& scope = {}) {
  // The four bytes after the header are flags, minimum, maximum and step: one byte wide, 0 to 100.
  Bytes op = Op_(Op::Numeric, Cat({Header(qid, store, offset), {0, 0, 100, 1}}), !scope.empty());
  return scope.empty() ? op : Cat({op, scope, End()});
}
// The zero between flags and value is the value's type, an 8-bit number.
inline Bytes Option(uint16_t text, uint8_t value, uint8_t flags = 0) {
  return Op_(Op::OneOfOption, Cat({U16(text), {flags, 0, value}}));
}
// A one-of needs its options, so unlike a numeric it opens a scope in every case.
inline Bytes OneOf(uint16_t qid, uint16_t store, uint16_t offset, const Bytes& scope) {
  return Cat({Op_(Op::OneOf, Cat({Header(qid, store, offset), {0, 0, 3, 1}}), true), scope, End()});
}
inline Bytes EqIdVal(uint16_t qid, uint16_t value) { return Op_(Op::EqIdVal, Cat({U16(qid), U16(value)})); }
// The expression must come first, because the condition ends where the first opcode of the guarded
// body begins; one END closes both.
inline Bytes Condition(Op op, const Bytes& expression, const Bytes& body) {
  return Cat({Op_(op, {}, true), expression, body, End()});
}
inline Bytes Default(uint16_t id, uint8_t value) { return Op_(Op::Default, Cat({U16(id), {0, value}})); }
inline Bytes Package(std::initializer_list<Bytes> opcodes) { return hii_test::Forms(opcodes); }

}  // namespace ifr_build
