// Package lists and string blocks built byte by byte, and a machine with the HII services installed.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/uefi/hii.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace hii_test {

using Bytes = std::vector<uint8_t>;

inline constexpr efi::Guid kListGuid = efi::MakeGuid("3D5F8A21-9C47-4E0B-8A16-52C7E9B04D13");
inline constexpr efi::Guid kOtherGuid = efi::MakeGuid("A4E2C619-07BD-4F58-9E31-6B8D20F7C5A2");

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline void Put16(Bytes& out, uint16_t v) { Append(out, {uint8_t(v), uint8_t(v >> 8)}); }
inline void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> 8 * i));
}
inline void PutGuid(Bytes& out, const efi::Guid& g) {
  uint8_t b[sizeof g];
  std::memcpy(b, &g, sizeof g);
  out.insert(out.end(), b, b + sizeof g);
}
inline void PutText(Bytes& out, std::u16string_view text) {
  for (char16_t c : text) Put16(out, c);
  Put16(out, 0);
}

// A package: its header (declared length, type) and payload. `length` 0: the true length.
inline Bytes Package(uint8_t type, const Bytes& payload, uint32_t length = 0) {
  uint32_t size = length ? length : uint32_t(4 + payload.size());
  Bytes out = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), type};
  Append(out, payload);
  return out;
}
inline Bytes EndPackage() { return Package(efi::package_type::kEnd, {}); }

// A package list of these packages and an end package. `length` 0: the true length.
inline Bytes List(std::initializer_list<Bytes> packages, bool end = true, uint32_t length = 0,
                  const efi::Guid& guid = kListGuid) {
  Bytes body;
  for (const Bytes& p : packages) Append(body, p);
  if (end) Append(body, EndPackage());
  Bytes out;
  PutGuid(out, guid);
  Put32(out, length ? length : uint32_t(20 + body.size()));
  Append(out, body);
  return out;
}

// String blocks.
inline Bytes Ucs2(std::u16string_view text) {
  Bytes b = {efi::string_block::kStringUcs2};
  PutText(b, text);
  return b;
}
inline Bytes Skip1(uint8_t n) { return {efi::string_block::kSkip1, n}; }
inline Bytes Skip2(uint16_t n) { return {efi::string_block::kSkip2, uint8_t(n), uint8_t(n >> 8)}; }
inline Bytes Duplicate(uint16_t id) { return {efi::string_block::kDuplicate, uint8_t(id), uint8_t(id >> 8)}; }
inline Bytes EndBlock() { return {efi::string_block::kEnd}; }

// A string package for `language` (the UEFI header: sizes, language window, name id, code) with these blocks.
inline Bytes Strings(const std::string& language, std::initializer_list<Bytes> blocks) {
  uint32_t header_size = uint32_t(46 + language.size() + 1);
  Bytes payload;
  Put32(payload, header_size);
  Put32(payload, header_size);
  payload.resize(payload.size() + 32);  // language window
  Put16(payload, 0);                    // no language name
  payload.insert(payload.end(), language.begin(), language.end());
  payload.push_back(0);
  for (const Bytes& b : blocks) Append(payload, b);
  return Package(efi::package_type::kStrings, payload);
}

// A forms package with these opcodes.
inline Bytes Forms(std::initializer_list<Bytes> opcodes) {
  Bytes payload;
  for (const Bytes& op : opcodes) Append(payload, op);
  return Package(efi::package_type::kForms, payload);
}

inline const efi::HiiPackageListHeader* AsList(const Bytes& bytes) {
  return reinterpret_cast<const efi::HiiPackageListHeader*>(bytes.data());
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A machine with the four HII protocols on one handle.
class HiiTest : public ::testing::Test {
 protected:
  host::Machine machine;
  host::HiiServices& hii = host::InstallHii(machine);
  efi::HiiDatabase* db = hii.database();
  efi::HiiString* strings = hii.strings();
  efi::HiiFont* font = hii.font();
  efi::HiiConfigRouting* routing = hii.routing();

  efi::HiiHandle Add(const Bytes& list, efi::Handle driver = nullptr) {
    efi::HiiHandle handle = nullptr;
    EXPECT_EQ(db->NewPackageList(db, AsList(list), driver, &handle), EFI_SUCCESS);
    return handle;
  }

  // GetString into a std::u16string; the status of the call.
  efi::Status Get(efi::HiiHandle handle, const char* language, efi::StringId id, std::u16string* text) {
    efi::Char16 buffer[256];
    uint64_t size = sizeof buffer;
    efi::Status s = strings->GetString(strings, language, handle, id, buffer, &size, nullptr);
    if (s == EFI_SUCCESS) *text = std::u16string(buffer, size / 2 - 1);
    return s;
  }
};

}  // namespace hii_test
