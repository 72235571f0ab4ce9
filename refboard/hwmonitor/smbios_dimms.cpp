/*
 * Builds the list of fitted memory modules from the firmware's SMBIOS data. FindSmbiosStructures
 * locates the structure table through the system table, and ParseSmbiosDimms walks it one
 * structure at a time, joining each module's manufacturer and part number into one text. A
 * structure that does not fit in the table ends the walk, and the modules found before it are
 * kept.
 */
#include "refboard/hwmonitor/smbios_dimms.h"

#include "platform/byte_reader.h"

namespace board {
namespace {

constexpr uint8_t kMemoryDeviceType = 17, kEndOfTableType = 127;
constexpr size_t kHeaderSize = 4;
// Memory device fields.
constexpr size_t kSizeField = 0x0C, kSpeedField = 0x15, kManufacturerField = 0x17, kPartNumberField = 0x1A,
                 kExtendedSizeField = 0x1C, kConfiguredSpeedField = 0x20;
constexpr uint16_t kSizeUnknown = 0xFFFF, kSizeExtended = 0x7FFF, kSizeInKilobytes = 0x8000;
constexpr uint32_t kKilobytesPerMegabyte = 1024;
// Entry point fields: 2.x "_SM_" with the table at 0x18 (length at 0x16), 3.0 "_SM3_" at 0x10 (maximum at
// 0x0C).
constexpr size_t kEntry2Length = 0x16, kEntry2Address = 0x18, kEntry3Maximum = 0x0C, kEntry3Address = 0x10;
constexpr size_t kEntryPointBytes = 0x20;

// The string numbered `number` (from 1) in the string set that starts at `strings`.
std::span<const uint8_t> StringAt(std::span<const uint8_t> strings, uint8_t number) {
  size_t start = 0;
  for (uint8_t n = 1; start < strings.size(); n++) {
    size_t end = start;
    while (end < strings.size() && strings[end]) end++;
    if (n == number) return strings.subspan(start, end - start);
    start = end + 1;
    // An empty string marks the end of the set, so a number past the last string yields an empty
    // span.
    if (end + 1 < strings.size() && !strings[end + 1]) break;
  }
  return {};
}

// `used` carries the text length from one call to the next: "ACME" followed by "X1  " becomes
// "ACME X1". One character is held back for the terminator, so long text is cut.
void Append(efi::DimmRecord& record, size_t& used, std::span<const uint8_t> text) {
  // Trailing blanks are padding in most tables.
  size_t length = text.size();
  while (length && text[length - 1] == ' ') length--;
  if (!length) return;
  if (used && used + 1 < efi::kDimmTextChars) record.text[used++] = u' ';
  for (size_t i = 0; i < length && used + 1 < efi::kDimmTextChars; i++)
    record.text[used++] = text[i] >= 0x20 && text[i] < 0x7F ? char16_t(text[i]) : u'?';
  record.text[used] = 0;
}

}  // namespace

DimmList ParseSmbiosDimms(std::span<const uint8_t> table) {
  DimmList list;
  size_t at = 0;
  while (at + kHeaderSize <= table.size() && list.count < kMaxDimms) {
    platform::ByteReader header(table.subspan(at));
    uint8_t type = header.U8();
    uint8_t length = header.U8();
    // The length byte counts the header too, so a value below 4 is corrupt and the walk cannot go
    // on from it.
    if (length < kHeaderSize || at + length > table.size()) break;
    // The string set follows the formatted part and ends with two zero bytes.
    size_t strings_at = at + length, end = strings_at;
    while (end + 1 < table.size() && (table[end] || table[end + 1])) end++;
    if (end + 1 >= table.size()) break;
    // The span takes in the zero that closes the last string. A structure without strings has its
    // two zeros right here, so `end` equals `strings_at` and the span is a single zero.
    std::span<const uint8_t> strings = table.subspan(strings_at, end - strings_at + 1);
    if (type == kMemoryDeviceType) {
      // This reader covers only the formatted part, so Fits tells whether this structure is long
      // enough to have the extended size.
      platform::ByteReader device(table.subspan(at, length));
      uint16_t size = device.PeekAt<uint16_t>(kSizeField);
      uint64_t megabytes = 0;
      if (size == kSizeExtended && device.Fits(kExtendedSizeField, 4))
        megabytes = device.PeekAt<uint32_t>(kExtendedSizeField);
      else if (size != kSizeUnknown)
        megabytes = size & kSizeInKilobytes ? (size & ~kSizeInKilobytes) / kKilobytesPerMegabyte : size;
      // An empty slot has size 0 and takes no entry, so list positions count modules, not board
      // slots.
      if (megabytes) {
        efi::DimmRecord& record = list.dimms[list.count++];
        size_t used = 0;
        Append(record, used, StringAt(strings, device.PeekAt<uint8_t>(kManufacturerField)));
        Append(record, used, StringAt(strings, device.PeekAt<uint8_t>(kPartNumberField)));
        record.size_mb = megabytes;
        uint16_t speed = device.PeekAt<uint16_t>(kConfiguredSpeedField);
        record.clock_mhz = speed ? speed : device.PeekAt<uint16_t>(kSpeedField);
      }
    }
    if (type == kEndOfTableType) break;
    at = end + 2;
  }
  return list;
}

std::span<const uint8_t> FindSmbiosStructures(const efi::SystemTable* table) {
  if (!table || !table->configuration_table) return {};
  // The whole configuration table is searched for the 3.0 entry point first; the 2.x one, whose
  // address field is only 32 bits wide, is the fallback.
  for (const efi::Guid* wanted : {&efi::kSmbios3TableGuid, &efi::kSmbiosTableGuid}) {
    for (uint64_t i = 0; i < table->number_of_table_entries; i++) {
      const efi::ConfigurationTable& entry = table->configuration_table[i];
      if (!(entry.vendor_guid == *wanted) || !entry.vendor_table) continue;
      platform::ByteReader point(entry.vendor_table, kEntryPointBytes);
      uint64_t address = 0, length = 0;
      if (wanted == &efi::kSmbios3TableGuid) {
        // This is an upper bound, not the exact length, so the walk relies on the end-of-table
        // structure to stop.
        length = point.PeekAt<uint32_t>(kEntry3Maximum);
        address = point.PeekAt<uint64_t>(kEntry3Address);
      } else {
        length = point.PeekAt<uint16_t>(kEntry2Length);
        address = point.PeekAt<uint32_t>(kEntry2Address);
      }
      // The span points straight at the firmware's table without a copy. An entry with a zero
      // address or length is passed over and the search continues.
      if (address && length) return {reinterpret_cast<const uint8_t*>(uintptr_t(address)), size_t(length)};
    }
  }
  return {};
}

}  // namespace board
