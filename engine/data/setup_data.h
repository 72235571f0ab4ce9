// The setup data tables: pages, controls, variables, special controls and formset classes. A pre-built copy
// (the setup data blob) comes from a section of the driver's own firmware file and is mapped at start-up,
// so that the power-on screen and the boot flow have the variable list and the defaults before any form
// is parsed. The record layouts are fixed: other modules receive them by address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace engine {

// The freeform section's subtype GUID: the blob follows it.
inline constexpr efi::Guid kSetupDataSectionGuid = efi::MakeGuid("FE612B72-203C-47B1-8560-A66D946EB371");

struct SetupDataHeader {
  uint8_t reserved0[20];
  efi::Guid root_formset;  // the formset that the parser builds for page 0
  uint8_t reserved1[4];
  uint32_t title_offset;
  uint32_t page_list_offset;
  uint32_t control_table_offset;
  uint32_t variable_list_offset;
  uint32_t formset_length_offset;
  uint32_t special_list_offset;  // also the end of the formset length table
  uint32_t formset_class_list_offset;
};
static_assert(sizeof(SetupDataHeader) == 68);
static_assert(offsetof(SetupDataHeader, root_formset) == 20);
static_assert(offsetof(SetupDataHeader, title_offset) == 40);
static_assert(offsetof(SetupDataHeader, formset_class_list_offset) == 64);

struct ScreenTitleRecord {
  uint8_t reserved[8];
  uint16_t title_string;
  uint16_t version_string;
  uint16_t third_line_string;
  uint16_t reserved2;
};
static_assert(sizeof(ScreenTitleRecord) == 16);
static_assert(offsetof(ScreenTitleRecord, title_string) == 8);
static_assert(offsetof(ScreenTitleRecord, third_line_string) == 12);

// Entry k belongs to formset class entry k + 1: the length of the forms package its records were made from.
struct FormsetLengthEntry {
  uint32_t package_length;
  uint32_t reserved;
};
static_assert(sizeof(FormsetLengthEntry) == 8);

namespace special_flag {
inline constexpr uint32_t kRunFunction = 0x01, kBootFirmwareFile = 0x02, kBootFilePath = 0x04;
// A list question of the record tells its driver (question 0xFFFE changed) before its rows are made.
inline constexpr uint32_t kAnnounceList = 0x08;
}  // namespace special_flag
struct SpecialControlRecord {
  efi::Guid guid;  // a control is special when the variable of its controlling condition has this GUID
  efi::Char16 file_paths[40];  // '|'-separated, for kBootFilePath
  uint32_t flags;
  uint32_t function_code;
};
static_assert(sizeof(SpecialControlRecord) == 104);
static_assert(offsetof(SpecialControlRecord, flags) == 96);

struct FormsetClassEntry {
  efi::Guid guid;
  uint16_t class_id;
  uint16_t subclass;
};
static_assert(sizeof(FormsetClassEntry) == 20);

namespace page_flag {
inline constexpr uint32_t kNotTopLevel = 0x01, kModal = 0x10, kFormsetTop = 0x20, kStandardFormMap = 0x40;
}
inline constexpr uint64_t kRemovedPageHandle = 0xFFFF;
struct SetupPageRecord {
  uint64_t hii_handle;  // 0 for the root page and free records, kRemovedPageHandle once removed
  uint16_t formset_index;
  uint16_t form_id;
  uint16_t reserved12;
  uint16_t title_string;
  uint16_t page_index;
  uint16_t parent_page;  // 0 = top level
  uint32_t flags;
  uint32_t reserved24;
  uint32_t control_count;
  // Followed by control_count offsets into the control table.
  uint32_t* controls() { return reinterpret_cast<uint32_t*>(this + 1); }
};
static_assert(sizeof(SetupPageRecord) == 32);
static_assert(offsetof(SetupPageRecord, page_index) == 16);
static_assert(offsetof(SetupPageRecord, control_count) == 28);
// A page has a live formset when its handle is neither 0 nor that of a removed page.
inline bool PageHasHandle(const SetupPageRecord& page) {
  return page.hii_handle != 0 && page.hii_handle != kRemovedPageHandle;
}

namespace control_flag {
inline constexpr uint32_t kAlways = 0x01, kAccessBits = 0x06, kResetRequired = 0x08, kReadOnly = 0x10,
                          kCallback = 0x20, kExpressionDefault = 0x40, kRefreshGroup = 0x10000,
                          kFormMap = 0x20000;
}
struct SetupControlRecord {
  uint64_t hii_handle;  // 0 = free record
  uint32_t variable_id;
  uint16_t question_id;
  uint16_t device_path_string;
  uint8_t default_store_count;
  uint8_t reserved17;
  uint16_t ref_question;
  uint16_t control_type;  // low 12 bits
  uint16_t page_index;
  uint16_t ref_page;  // 0xFFFF when none
  uint16_t reserved26;
  uint32_t flags;  // byte 29 is the refresh interval
  uint16_t help_string;
  // With the form id, these two identify a control across boots: the position of the question among
  // the questions of its form, and 0 for a question parsed from the form or the element number + 1 for
  // a copy made from a template question (the copy keeps its template's sequence number).
  uint16_t sequence_number;
  uint16_t skipped_opcodes;
  uint16_t sub_number;
  uint64_t opcode;     // the question's opcode; in the blob an offset from its forms package
  uint64_t condition;  // first opcode of the condition scope in force; in the blob an offset
  uint16_t default_width;
  uint16_t default_width_copy;
  uint16_t prompt_string;
  uint16_t reserved62;
  // Followed by the manufacturing default, the standard default and the per-store defaults.
  uint8_t* values() { return reinterpret_cast<uint8_t*>(this + 1); }
  size_t RecordSize() const {
    return sizeof(SetupControlRecord) + 2 * size_t(default_width) +
           size_t(default_store_count) * (size_t(default_width) + 2);
  }
};
static_assert(sizeof(SetupControlRecord) == 64);
static_assert(offsetof(SetupControlRecord, control_type) == 20);
static_assert(offsetof(SetupControlRecord, flags) == 28);
static_assert(offsetof(SetupControlRecord, sequence_number) == 34);
static_assert(offsetof(SetupControlRecord, sub_number) == 38);
static_assert(offsetof(SetupControlRecord, opcode) == 40);
static_assert(offsetof(SetupControlRecord, default_width) == 56);
static_assert(offsetof(SetupControlRecord, prompt_string) == 60);

namespace variable_flag {
inline constexpr uint32_t kNeverWritten = 0x02, kMemoryOnly = 0x04, kEfiStore = 0x1000, kNameValue = 0x2000;
// The store's form set was withdrawn: its driver took it away, and nothing routes to it until a form set
// declares it again.
inline constexpr uint32_t kWithdrawn = 0x4000;
}  // namespace variable_flag
inline constexpr uint32_t kDefaultVariableAttributes = 7;  // non-volatile, boot service, runtime
inline constexpr uint32_t kResetFlagStoreId = 0xF017;
inline constexpr size_t kVariableNameChars = 40;
// Whether two variable names are the same within a record's name field: up to the terminator or its last
// character.
bool SameVariableName(const efi::Char16* a, const efi::Char16* b);
struct SetupVariableRecord {
  efi::Guid guid;
  efi::Char16 name[kVariableNameChars];
  uint32_t attributes;  // 0 reads as kDefaultVariableAttributes
  uint32_t store_id;
  uint32_t flags;
  uint16_t name_string;
  uint16_t reserved110;
  uint64_t hii_handle;
  uint16_t size;
  uint8_t reserved122[6];
};
static_assert(sizeof(SetupVariableRecord) == 128);
static_assert(offsetof(SetupVariableRecord, attributes) == 96);
static_assert(offsetof(SetupVariableRecord, flags) == 104);
static_assert(offsetof(SetupVariableRecord, hii_handle) == 112);
static_assert(offsetof(SetupVariableRecord, size) == 120);

// A list of records: a u32 count followed by u32 offsets from `base`.
template <class Record>
struct RecordList {
  uint8_t* base = nullptr;
  uint32_t* list = nullptr;
  uint32_t Count() const { return list ? list[0] : 0; }
  Record* At(uint32_t index) const {
    return index < Count() ? reinterpret_cast<Record*>(base + list[1 + index]) : nullptr;
  }
};

struct SetupTables {
  uint8_t* blob = nullptr;  // the blob, copied once into an aligned buffer that lives for the run
  size_t blob_size = 0;
  ScreenTitleRecord* title = nullptr;
  RecordList<SetupPageRecord> pages, blob_pages;
  uint8_t* control_table = nullptr;
  RecordList<SetupVariableRecord> variables, blob_variables;
  FormsetLengthEntry* formset_lengths = nullptr;
  size_t formset_lengths_size = 0;
  RecordList<SpecialControlRecord> specials;
  uint32_t* formset_class_list = nullptr;
  FormsetClassEntry* formset_classes = nullptr;  // entry 0 is the root formset
  uint32_t formset_class_count = 0;
  uint16_t start_page = 0;  // the page that setup opens first
  // The pre-built page that FindStartPage chose (kNoPrebuiltStart: none): a parse maps it to its parsed page.
  static constexpr uint16_t kNoPrebuiltStart = 0xFFFF;
  uint16_t prebuilt_start = kNoPrebuiltStart;
};

// Finds the blob in the driver's own firmware file (through Firmware Volume 2 on its Loaded Image device)
// and keeps a copy.
efi::Status LoadSetupDataBlob(efi::Handle image);
// Checks a blob: every list, offset and record within its bounds and aligned for its record.
efi::Status ValidateSetupDataBlob(std::span<const uint8_t> blob);
// Takes a copy of a blob (tests and LoadSetupDataBlob).
efi::Status AdoptSetupDataBlob(std::span<const uint8_t> blob);
// Points the tables at the blob's.
efi::Status MapSetupTables();
void ReleaseSetupTables();
const SetupTables& Tables();
SetupTables& MutableTables();

efi::Status GetPageRecord(uint32_t page_index, SetupPageRecord** page);
// Whether the page (a session's page number while the parsed tables stand, else a pre-built one) is modal.
bool IsModalPage(uint32_t page_index);
// The variable that receives the reset flag at a save (store id kResetFlagStoreId).
SetupVariableRecord* FindVariableByStoreId(uint32_t* variable_id);
// A variable record with attributes 0 reads as kDefaultVariableAttributes, and keeps them.
SetupVariableRecord* GetVariableRecord(uint32_t variable_id);
FormsetClassEntry* GetFormsetClass(uint32_t index);
// The first page whose formset has the class and subclass and whose form id matches becomes the start page;
// false (nothing changed) when none does.
bool FindStartPage(uint16_t class_id, uint16_t subclass, uint16_t form_id, uint16_t* page_index);

}  // namespace engine
