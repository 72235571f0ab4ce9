#include "engine/data/nvar.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace engine {
namespace {

constexpr uint32_t kSignature = 0x5241564E;  // "NVAR"
constexpr size_t kSizeOffset = 4, kNextOffset = 6, kFlagsOffset = 9, kGuidOffset = 10;
constexpr size_t kNameAfterGuid = 26, kNameAfterIndex = 11;
constexpr uint16_t kErasedSize = 0xFFFF;
constexpr size_t kGuidSize = 16;

platform::ByteReader View(const NvarStore& s) { return platform::ByteReader(s.image, s.end); }

struct Header {
  uint16_t size;
  uint32_t next;
  uint8_t flags;
};
bool ReadHeader(size_t record, const NvarStore& s, Header* h) {
  platform::ByteReader r = View(s);
  if (record == kNoNvarRecord || !r.Fits(record, kNvarHeaderSize)) return false;
  if (r.PeekAt<uint32_t>(record) != kSignature) return false;
  h->size = r.PeekAt<uint16_t>(record + kSizeOffset);
  h->next = uint32_t(r.PeekAt<uint16_t>(record + kNextOffset)) |
            uint32_t(r.PeekAt<uint8_t>(record + kNextOffset + 2)) << 16;
  h->flags = r.PeekAt<uint8_t>(record + kFlagsOffset);
  return true;
}

// The size of the extended header at the record's end (0 without one); false when it does not fit.
bool ExtendedSize(size_t record, const Header& h, const NvarStore& s, size_t* size) {
  *size = 0;
  if (!(h.flags & nvar_flag::kExtendedHeader)) return true;
  uint16_t x = View(s).PeekAt<uint16_t>(record + h.size - 2);
  if (x < 2 || x > h.size - kNvarHeaderSize) return false;
  *size = x;
  return true;
}

// Where the name begins, and the GUID of a variable head; false when the GUID index leaves the image.
bool NameAndGuid(size_t record, const Header& h, const NvarStore& s, size_t* name, efi::Guid* guid) {
  platform::ByteReader r = View(s);
  if (h.flags & nvar_flag::kGuidInRecord) {
    if (guid) *guid = r.PeekAt<efi::Guid>(record + kGuidOffset);
    *name = record + kNameAfterGuid;
    return true;
  }
  size_t index = r.PeekAt<uint8_t>(record + kGuidOffset);
  if (s.guid_top < kGuidSize * index || s.guid_top - kGuidSize * index + kGuidSize > s.end) return false;
  if (guid) *guid = r.PeekAt<efi::Guid>(s.guid_top - kGuidSize * index);
  *name = record + kNameAfterIndex;
  return true;
}

// Bytes of the name with its terminator, when the terminator lies before `limit`.
bool NameSize(size_t name, bool ascii, size_t limit, const NvarStore& s, size_t* size) {
  platform::ByteReader r = View(s);
  size_t unit = ascii ? 1 : 2;
  for (size_t at = name; at + unit <= limit; at += unit)
    if ((ascii ? r.PeekAt<uint8_t>(at) : r.PeekAt<uint16_t>(at)) == 0) {
      *size = at + unit - name;
      return true;
    }
  return false;
}

bool IsHead(size_t record, const NvarStore& s) {
  Header h;
  return IsValidNvarRecord(record, s) && ReadHeader(record, s, &h) && (h.flags & nvar_flag::kValid) &&
         !(h.flags & nvar_flag::kDataOnly);
}

}  // namespace

bool IsValidNvarRecord(size_t record, const NvarStore& s) {
  Header h;
  if (!ReadHeader(record, s, &h)) return false;
  if (h.flags == nvar_flag::kErased || h.size == kErasedSize || h.size <= kNvarHeaderSize) return false;
  if (record + h.size > s.end) return false;
  if (h.next != kNvarNoNext && (h.next < h.size || record + h.next >= s.end)) return false;
  size_t extended = 0;
  if (!ExtendedSize(record, h, s, &extended)) return false;
  platform::ByteReader r = View(s);
  if ((h.flags & nvar_flag::kExtendedHeader) && (h.flags & nvar_flag::kValid) &&
      (r.PeekAt<uint8_t>(record + h.size - extended) & kNvarChecksumPresent)) {
    uint8_t sum = uint8_t(h.flags + uint8_t(h.size) + uint8_t(h.size >> 8));
    for (size_t i = kNvarHeaderSize; i < h.size; i++) sum = uint8_t(sum + r.PeekAt<uint8_t>(record + i));
    if (sum) return false;
  }
  // The parts of a variable head must fit inside the record: GUID, terminated name, data.
  if (!(h.flags & nvar_flag::kDataOnly)) {
    size_t name = 0, name_size = 0;
    if (!NameAndGuid(record, h, s, &name, nullptr)) return false;
    if (!NameSize(name, h.flags & nvar_flag::kAsciiName, record + h.size - extended, s, &name_size))
      return false;
  }
  return true;
}

size_t FirstNvarRecord(const NvarStore& s) {
  if (IsHead(s.first, s)) return s.first;
  return NextNvarRecord(s.first, s);
}

size_t NextNvarRecord(size_t record, const NvarStore& s) {
  size_t at = record;
  for (;;) {
    if (at == kNoNvarRecord || at >= s.end) return kNoNvarRecord;
    // Step past this record by its size; a record whose size cannot be trusted ends the walk.
    if (!View(s).Fits(at, kNvarHeaderSize)) return kNoNvarRecord;
    uint16_t size = View(s).PeekAt<uint16_t>(at + kSizeOffset);
    if (size == kErasedSize || size <= kNvarHeaderSize) return kNoNvarRecord;
    at += size;
    if (IsHead(at, s)) return at;
  }
}

void InitNvarStore(NvarStore* store, const void* image, size_t size, size_t start) {
  *store = {};
  store->image = static_cast<const uint8_t*>(image);
  store->size = size;
  store->end = image ? size : 0;
  store->guid_top = store->end >= kGuidSize ? store->end - kGuidSize : 0;
  store->first = start;
  size_t first = FirstNvarRecord(*store);
  if (first != kNoNvarRecord)
    store->first = first;
  else if (!IsValidNvarRecord(start, *store))
    store->end = start < store->end ? start : store->end;  // nothing in it
}

bool MatchNvarRecord(size_t record, const efi::Char16* name, const efi::Guid& guid, size_t* name_size,
                     const NvarStore& s) {
  Header h;
  if (!name || !IsHead(record, s) || !ReadHeader(record, s, &h)) return false;
  size_t at = 0, extended = 0, size = 0;
  efi::Guid own{};
  if (!NameAndGuid(record, h, s, &at, &own) || !ExtendedSize(record, h, s, &extended)) return false;
  bool ascii = h.flags & nvar_flag::kAsciiName;
  if (!NameSize(at, ascii, record + h.size - extended, s, &size)) return false;
  platform::ByteReader r = View(s);
  for (size_t i = 0;; i++) {
    uint16_t c = ascii ? r.PeekAt<uint8_t>(at + i) : r.PeekAt<uint16_t>(at + 2 * i);
    if (c != name[i]) return false;
    if (!c) break;
  }
  if (!(own == guid)) return false;
  if (name_size) *name_size = size;
  return true;
}

size_t FindNvarRecord(const efi::Char16* name, const efi::Guid& guid, size_t* name_size, const NvarStore& s) {
  for (size_t r = FirstNvarRecord(s); r != kNoNvarRecord; r = NextNvarRecord(r, s))
    if (MatchNvarRecord(r, name, guid, name_size, s)) return r;
  return kNoNvarRecord;
}

const uint8_t* GetNvarData(size_t record, size_t name_size, size_t* data_size, const NvarStore& s) {
  Header h;
  if (!IsValidNvarRecord(record, s) || !ReadHeader(record, s, &h)) return nullptr;
  // The version chain only moves forward (each step is at least the record's size), so it ends.
  size_t last = record;
  Header last_header = h;
  while (last_header.next != kNvarNoNext) {
    size_t next = last + last_header.next;
    Header nh;
    if (!IsValidNvarRecord(next, s) || !ReadHeader(next, s, &nh)) break;
    last = next;
    last_header = nh;
  }
  size_t offset = kNvarHeaderSize;
  if (!(last_header.flags & nvar_flag::kDataOnly))
    offset = ((last_header.flags & nvar_flag::kGuidInRecord) ? kNameAfterGuid : kNameAfterIndex) + name_size;
  size_t extended = 0;
  if (!ExtendedSize(last, last_header, s, &extended) || offset + extended > last_header.size) return nullptr;
  *data_size = last_header.size - extended - offset;
  return s.image + last + offset;
}

efi::Status ReadNvarVariable(const efi::Char16* name, const efi::Guid* guid, size_t* size, void* buffer,
                             const NvarStore& s) {
  if (!name || !guid || !size || (!buffer && *size)) return EFI_INVALID_PARAMETER;
  size_t name_size = 0;
  size_t record = FindNvarRecord(name, *guid, &name_size, s);
  if (record == kNoNvarRecord || !IsValidNvarRecord(record, s)) return EFI_NOT_FOUND;
  size_t data_size = 0;
  const uint8_t* data = GetNvarData(record, name_size, &data_size, s);
  if (!data) return EFI_NOT_FOUND;
  size_t asked = *size;
  *size = data_size;
  if (asked < data_size) return EFI_BUFFER_TOO_SMALL;
  if (data_size) std::memcpy(buffer, data, data_size);
  return EFI_SUCCESS;
}

}  // namespace engine
