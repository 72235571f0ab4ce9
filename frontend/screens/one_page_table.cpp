/*
 * Turns constant tables of layout rows and attribute sets into the item trees of the one-page view
 * and its FAQ popup. A row names its set by key, and SetWriter lays the sets out at compile time.
 * BuildPimModeTree copies the rows, leaves out what the board hides, builds the tree, then
 * completes the callbacks and adds the fan rows; BuildPimFaqPopup goes a shorter way with its own
 * tables. Boot options are put in later: BuildPimBootList appends them to a finished tree and
 * FreeBootPriorityItems takes them out again. The caller's context pointer is passed along to the
 * nodes that are made.
 */
#include "frontend/screens/one_page_table.h"

#include <algorithm>
#include <array>

#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/boot_page.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::one_page {
namespace {

namespace attr = gui::attribute;
using L = LayoutType;
// Rows hold value types as plain numbers, so the enum values are cast once here. This kText is a
// value type; item::kText, used further down, is an item type, and the two must not be swapped.
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kOneOfText = uint32_t(gui::ValueType::OneOfText),
                   kOrder = uint32_t(gui::ValueType::U16);
// A string id as the plain number a row stores. Zero in that place means the row has no string,
// which PimItemType relies on.
constexpr uint32_t S(StringId id) { return uint32_t(id); }

// The view's texts use the program's own face; the M.P.R.S. choice's arrow pictures are firmware files.
constexpr efi::Guid kDefaultFontGuid = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");
// The lit arrow serves both the focused and the hover look; the third file is for the two at once.
constexpr efi::Guid kDropArrowFile = efi::MakeGuid("F240BBC2-2620-4DA7-B28C-E33F34428E4E"),
                    kDropArrowLitFile = efi::MakeGuid("AE7AECD4-F37A-4CCE-BED1-5F39FDA49778"),
                    kDropArrowHoverFocusedFile = efi::MakeGuid("E437D7BB-A64F-4345-8C2D-775E78D7C043");

// Codes the shared headers do not name: the layout containers' parameters, a page's periodic timer, a
// page's child order and the button bar's spacing.
constexpr uint32_t kLayoutParameter0 = attr::kFirstLayoutParameter, kRowSpacing = 343, kRowColumns = 344,
                   kRowAlign = 345, kListSpacing = 347, kListScrolls = 400, kPageTimer = 354,
                   kPageOrder = 353, kBarSpacing = 407, kImageFocusedId = attr::kFirstImageId + 1,
                   kImageHoverId = attr::kFirstImageId + 3, kCaptionPictureId = 382,
                   kCaptionPictureFocusedId = 383, kCaptionPictureHoverId = 384;

// A row: id, parent, layout, attribute-set key, string, value type and handler.
constexpr LayoutRow R(uint32_t id, uint32_t parent, LayoutType layout, uint32_t key, uint32_t string_id = 0,
                      uint32_t value_type = 0, ItemHandler handler = nullptr) {
  // The parameters follow the reading order of the table and the struct has another order, so this
  // line does the mapping. If the fields of LayoutRow are reordered, it has to follow, as several
  // of them are plain numbers that would swap silently.
  return {handler, string_id, value_type, layout, parent, id, key};
}

// The 90 rows (a separator picture is placed three times under one id).
constexpr LayoutRow kRows[] = {
    R(45056, 0, L::Page, 47104),
    R(45057, 45056, L::Page, 47105),
    R(45058, 45057, L::Picture, 47106),
    R(45059, 45057, L::Picture, 47107),
    R(45060, 45057, L::Picture, 47108),
    R(45061, 45057, L::Picture, 47109),
    R(45064, 45057, L::Page, 47112),
    R(45065, 45064, L::Page, 47113),
    R(45066, 45065, L::Clock, 47114, 0, 0, &OpenDateTimeDialog),
    R(45062, 45057, L::Spinner, 47110),
    R(45063, 45057, L::Spinner, 47111),
    R(45067, 45064, L::Picture, 47115),
    R(45068, 45064, L::Picture, 47116),
    R(45069, 45064, L::HorizontalList, 47117),
    R(45074, 45069, L::PushButton, 47122, S(StringId::LanguageName), kText),
    R(45082, 45057, L::Page, 47130),
    R(45083, 45082, L::ControlRow, 47131),
    R(45084, 45083, L::Caption, 47132, S(StringId::PimInformation), kText),
    R(45085, 45083, L::Caption, 47133, S(StringId::PimBiosLine), kText),
    R(45086, 45083, L::Caption, 47134, S(StringId::PimProcessorName), kText),
    R(45087, 45083, L::Caption, 47135, S(StringId::PimProcessorSpeed), kText),
    R(45088, 45083, L::Caption, 47136, S(StringId::PimMemorySize), kText),
    R(45089, 45082, L::ControlRow, 47137),
    R(45090, 45089, L::Caption, 47138, S(StringId::PimCpuTemperature), kText),
    R(45091, 45089, L::CurveChart, 47139),
    R(45092, 45091, L::Caption, 47140, S(StringId::PimCpuTemperatureValue), kText),
    R(45093, 45082, L::ControlRow, 47141),
    R(45095, 45093, L::Caption, 47143, S(StringId::PimCpuVoltage), kText),
    R(45096, 45093, L::Caption, 47144, S(StringId::PimCpuVoltageValue), kText),
    R(45097, 45093, L::Caption, 47145, S(StringId::PimBoardTemperature), kText),
    R(45098, 45093, L::Caption, 47146, S(StringId::PimBoardTemperatureValue), kText),
    R(45099, 45057, L::Page, 47147),
    R(45100, 45099, L::ControlRow, 47148),
    R(45101, 45100, L::Caption, 47149, S(StringId::PimDramStatus), kText),
    R(45102, 45100, L::Caption, 47150, S(StringId::PimDimm0), kText),
    R(45103, 45100, L::Caption, 47150, S(StringId::PimDimm1), kText),
    R(45104, 45100, L::Caption, 47150, S(StringId::PimDimm2), kText),
    R(45105, 45100, L::Caption, 47150, S(StringId::PimDimm3), kText),
    R(45106, 45100, L::Caption, 47150, S(StringId::PimDimm4), kText),
    R(45107, 45100, L::Caption, 47150, S(StringId::PimDimm5), kText),
    R(45108, 45100, L::Caption, 47150, S(StringId::PimDimm6), kText),
    R(45109, 45100, L::Caption, 47150, S(StringId::PimDimm7), kText),
    R(45115, 45099, L::ControlRow, 47164),
    R(45117, 45115, L::Caption, 47166, S(StringId::PimSataInformation), kText),
    R(45116, 45115, L::VerticalList, 47165),
    R(45118, 45116, L::Caption, 47167, S(StringId::PimPort1), kText),
    R(45119, 45116, L::Caption, 47167, S(StringId::PimPort2), kText),
    R(45120, 45116, L::Caption, 47167, S(StringId::PimPort3), kText),
    R(45121, 45116, L::Caption, 47167, S(StringId::PimPort4), kText),
    R(45122, 45116, L::Caption, 47167, S(StringId::PimPort5), kText),
    R(45111, 45099, L::ControlRow, 47161),
    R(45112, 45111, L::Caption, 47160, S(StringId::PimMprs), kText),
    R(45113, 45111, L::OneOf, 47162, 0, kOneOfText, &OnDramProfileChosen),
    R(45114, 45111, L::Caption, 47163, S(StringId::PimDramProfileName), kText),
    R(45133, 45057, L::Page, 47177),
    R(45134, 45133, L::Caption, 47178, S(StringId::PimFanProfile), kText),
    R(45135, 45133, L::VerticalList, 47179),
    R(45136, 45135, L::ControlRow, 47180),
    R(45141, 45133, L::Caption, 47185, S(StringId::PimCpuFan), kText),
    R(45142, 45133, L::Picture, 47186),
    R(45143, 45133, L::CurveChart, 47187),
    R(45144, 45133, L::PushButton, 47188, S(StringId::PimVentraControl), kText),
    R(45146, 45057, L::Page, 47190),
    R(45148, 45146, L::Page, 47192),
    R(45155, 45148, L::SlideShow, 47199, 0, 0, &NextTuningProfile),
    R(45151, 45148, L::SlideShow, 47195, 0, 0, &NextTuningProfile),
    R(45149, 45148, L::Caption, 47193, S(StringId::PimSystemTuning), kText),
    R(45150, 45148, L::Caption, 47194, S(StringId::PimTuningNote), kText),
    R(45160, 45148, L::Caption, 47204, S(StringId::PimQuiet), kText),
    R(45162, 45148, L::Caption, 47206, S(StringId::PimPerformance), kText),
    R(45164, 45148, L::Caption, 47208, S(StringId::PimEnergySaving), kText),
    R(45165, 45148, L::PushButton, 47209, S(StringId::PimTuningName), kText, &NextTuningProfile),
    R(45166, 45148, L::PushButton, 47210, 0, 0, &PreviousTuningProfile),
    R(45167, 45148, L::PushButton, 47211, 0, 0, &NextTuningProfileArrow),
    R(45168, 45146, L::Page, 47212),
    R(45169, 45168, L::Caption, 47213, S(StringId::PimBootPriority), kText),
    R(45170, 45168, L::Caption, 47214, S(StringId::PimBootHint), kText),
    R(45171, 45168, L::PushButton, 47215, S(StringId::PimSwitchAll), kText, &SwitchAllBootPriority),
    R(45172, 45168, L::ScrollStack, 47216, 0, kOrder, &OnBootPriorityList),
    R(45173, 45146, L::Page, 47217),
    R(45174, 45173, L::Picture, 47218),
    R(45175, 45173, L::PushButton, 47219, S(StringId::PimBootMenu), kText, &OpenBootMenu),
    R(45176, 45057, L::ControlRow, 47238),
    R(45178, 45176, L::PushButton, 47240, S(StringId::PimDefault), kText, &OnPimDefaultButton),
    R(45177, 45176, L::Picture, 47239),
    R(45179, 45176, L::PushButton, 47241, S(StringId::PimSaveExit), kText, &OnPimSaveExitButton),
    R(45177, 45176, L::Picture, 47239),
    R(45180, 45176, L::PushButton, 47242, S(StringId::PimAdvancedMode), kText, &LeavePimMode),
    R(45177, 45176, L::Picture, 47239),
    R(45181, 45176, L::PushButton, 47243, S(StringId::PimSearchFaq), kText),
};
// Adding or dropping a row means changing this number too. The separator 45177 counts three times,
// and because its id is shared, a lookup by id cannot tell the three apart.
static_assert(std::size(kRows) == 90);

// Named because PimItemType makes this row a button although its layout is a picture.
constexpr uint32_t kFaqEmblem = 45185;
// The FAQ popup: a frame, its panel, the emblem and the line.
constexpr LayoutRow kFaqRows[] = {
    R(45182, 0, L::Popup, 47244),
    R(45183, 45182, L::Picture, 47245),
    R(45184, 45182, L::Page, 47246),
    R(45185, 45184, L::Picture, 47247),
    R(45186, 45184, L::Caption, 47248, S(StringId::PimFaqText), kText),
};

// Writes the attribute sets: each a chain of attributes ended by End(). Run once to count the rows and once
// to fill the table, both at compile time.
class SetWriter {
 public:
  // A null `out` gives a writer that counts and stores nothing. Otherwise `out` must have room for
  // the rows that are going to be written.
  constexpr explicit SetWriter(AttributeSetRow* out) : out_(out) {}
  constexpr size_t count() const { return count_; }
  // Writes no row itself. The key stays current for the calls that follow, End() included, until
  // the next Set().
  constexpr SetWriter& Set(uint32_t key) {
    key_ = key;
    return *this;
  }
  constexpr SetWriter& A(uint32_t code, uint32_t value) { return Put(Attr(key_, code, value)); }
  constexpr SetWriter& Guid(uint32_t code, const efi::Guid& guid) { return Put(AttrGuid(key_, code, guid)); }
  constexpr SetWriter& Bytes(uint32_t code, const std::array<uint8_t, 16>& value) {
    return Put({key_, code, value});
  }
  // Places go through AttrSigned and may be negative, while Box() takes unsigned sizes.
  constexpr SetWriter& At(int32_t x, int32_t y) {
    return Put(AttrSigned(key_, attr::kLeft, x)).Put(AttrSigned(key_, attr::kTop, y));
  }
  constexpr SetWriter& Box(uint32_t w, uint32_t h) { return A(attr::kWidth, w).A(attr::kHeight, h); }
  constexpr SetWriter& At(int32_t x, int32_t y, uint32_t w, uint32_t h) { return At(x, y).Box(w, h); }
  // A picture of the program's image package.
  constexpr SetWriter& Image(uint16_t id) {
    // Fills the first picture slot, the normal look. The focused and hover pictures are added by
    // the caller at offsets 1 and 3 from the same first id.
    return Guid(attr::kFirstImageGuid, gui::kImagePackageGuid).A(attr::kFirstImageId, id);
  }
  // A text's colour and size, in the program's own face.
  constexpr SetWriter& Text(uint32_t colour, uint32_t size) {
    return A(attr::kTextColour, colour).A(attr::kFontSize, size).Guid(attr::kFontGuid, kDefaultFontGuid);
  }
  // A caption as tall as its text, of this width.
  constexpr SetWriter& Caption(uint32_t width, uint32_t colour, uint32_t size) {
    return A(attr::kWidth, width).A(attr::kAutoHeight, 1).Text(colour, size);
  }
  // The closing row is counted like an attribute, so it takes a place in the table as well.
  constexpr SetWriter& End() { return Put(EndSet(key_)); }

 private:
  // Every row goes through here. The count rises whether or not the row is stored, which is what
  // makes the counting run and the filling run agree.
  constexpr SetWriter& Put(const AttributeSetRow& row) {
    if (out_) out_[count_] = row;
    count_++;
    return *this;
  }
  // Not owned: null while counting, otherwise the start of the array being filled.
  AttributeSetRow* out_;
  size_t count_ = 0;
  uint32_t key_ = 0;
};

// The heading starts at 9, so it ends at 9 + 164 = 173, three pixels before "Switch all" at 176.
// Moving that button means changing this width.
constexpr uint32_t kBootHeadingWidth = 164;
// Colours are alpha, red, green, blue: kCyanGlow is kCyan at alpha 0xCC, 204 of 255 or 80 percent.
// The last two names are not colours but text sizes.
constexpr uint32_t kWhite = 0xFFFFFFFF, kCyan = 0xFF1CECFE, kDim = 0xFF9FA0A0, kGrey = 0xFF727271,
                   kCyanGlow = 0xCC1CECFE, kTitle = 16, kLine = 12;

// The charts' configuration and the fan curve are the view's to hand them (ChartParameters): the rows hold
// their places, empty.
constexpr uint32_t kNoChartData = 0;

// A framed button with a cyan border and fill under the pointer (the fan page's and "Switch all").
constexpr void FramedButton(SetWriter& w) {
  // Adds to the set that is open, so the caller must have called Set() before and must call End()
  // after.
  w.A(attr::kFill, 1).A(attr::kBorder, 1).A(attr::kShadow, 1);
  w.A(attr::kFirstBorderColour, kWhite).A(attr::kFirstBorderColour + 1, kCyanGlow).A(1002, kGrey);
  w.A(1003, kCyanGlow).A(1004, kCyanGlow).A(attr::kFirstFillColour, 1).A(1006, kCyanGlow).A(1007, 1);
  w.A(1008, 1).A(1009, kCyanGlow);
}
// A button of the bottom bar.
constexpr void BarButton(SetWriter& w, uint32_t key) {
  // Opens the set but does not end it, so that a caller can add to it first, as the set 47242 does
  // with its caption pictures. Each call therefore needs an End() of its own.
  w.Set(key).At(0, 0, 150, 26).Text(kWhite, 14).A(attr::kCaptionVerticalAlign, 1).A(attr::kCaptionAlign, 1);
  w.A(attr::kButtonWidth, 200)
      .A(attr::kHolderFits, 1)
      .A(attr::kFocusedText, kWhite)
      .A(attr::kHoverText, kCyan);
  w.A(attr::kFocusedBackground, kCyanGlow);
}

// Runs twice, once to count and once to fill, so it must write the same rows both times. The
// design is a page of 1024 by 768 and places count from the parent: 47192 at 0, 0 lies inside
// 47190, which is at 727, 78.
constexpr void WriteSets(SetWriter& w) {
  w.Set(47104).At(0, 0, 1024, 768).A(kPageTimer, 10).End();
  w.Set(47105).At(0, 0, 1024, 768).End();
  w.Set(47106).At(0, 0, 1024, 768).Image(16384).End();
  w.Set(47107).At(0, 0, 1024, 768).Image(1792).End();
  w.Set(47108).At(19, 15, 67, 14).Image(4).End();
  w.Set(47109).At(105, 14, 360, 19).Image(1827).End();
  w.Set(47112).At(0, 0, 1024, 90).A(kPageOrder, 3).End();
  w.Set(47113).At(18, 43, 170, 36).End();
  w.Set(47114).At(0, 0, 170, 36).Text(kWhite, 16).A(attr::kFocusedText, kCyan).A(attr::kHoverText, kCyan);
  w.A(kCaptionPictureId, 781).A(kCaptionPictureFocusedId, 781).A(kCaptionPictureHoverId, 782).End();
  w.Set(47110).At(0, 688, 370, 80).Image(2385).End();
  w.Set(47111).At(654, 0, 370, 80).Image(2415).End();
  w.Set(47115).At(198, 45, 3, 24).Image(768).End();
  w.Set(47116).At(202, 41, 828, 30).Image(2563).End();
  w.Set(47117).At(208, 56, 816, 20).A(kListSpacing, 24).A(kListScrolls, 1).End();
  // Has a size but no place, because its parent is a horizontal list that sets its children out
  // with its own spacing.
  w.Set(47122).Box(120, 18).A(attr::kButtonLayout, 1).A(attr::kHolderFits, 1).Text(kWhite, 13);
  w.A(attr::kButtonWidth, 200)
      .A(attr::kIconSize, 18)
      .A(attr::kFocusedText, kWhite)
      .A(attr::kHoverText, kCyan);
  w.A(attr::kFocusedBackground, kCyanGlow).A(kCaptionPictureId, 773).A(kCaptionPictureFocusedId, 773);
  w.A(kCaptionPictureHoverId, 774).A(attr::kReportHover, 1).End();
  // The information panels.
  w.Set(47130).At(0, 78, 726, 128).End();
  w.Set(47131).At(18, 0, 280, 127).A(kRowSpacing, 10).A(kRowAlign, 1).End();
  w.Set(47132).Caption(280, kCyan, kTitle).End();
  for (uint32_t k : {47133u, 47134u, 47135u, 47136u}) w.Set(k).Caption(280, kWhite, kLine).End();
  w.Set(47137).At(258, 0, 200, 127).A(kRowSpacing, 10).A(kRowAlign, 5).End();
  w.Set(47138).Caption(200, kCyan, kTitle).End();
  w.Set(47139).Box(200, 80).Image(1793).A(gui::attribute::kCurveColour, kCyan);
  w.A(gui::attribute::kChartParameters, kNoChartData).End();
  // This caption is a child of the chart and lies over it: 100 + 90 = 190, ten pixels short of the
  // chart's width of 200.
  w.Set(47140).At(100, 50).Caption(90, kWhite, kTitle).A(attr::kCaptionVerticalAlign, 1);
  w.A(attr::kCaptionAlign, 2).End();
  w.Set(47141).At(508, 0, 218, 127).A(kRowSpacing, 10).A(kRowAlign, 1).End();
  w.Set(47143).Caption(218, kCyan, kTitle).End();
  w.Set(47144).Caption(218, kWhite, 24).End();
  w.Set(47145).Caption(218, kCyan, kTitle).End();
  w.Set(47146).Caption(218, kWhite, 24).End();
  // DRAM and storage.
  w.Set(47147).At(0, 207, 726, 229).End();
  // The panels on the left stack a pixel apart: the information ends at 78 + 128 = 206, DRAM and
  // storage run from 207 to 207 + 229 = 436, and the fans begin at 437. A taller panel means
  // moving the ones below it by hand.
  w.Set(47148).At(18, 0, 353, 188).A(kRowSpacing, 10).A(kRowAlign, 1).End();
  w.Set(47149).Caption(353, kCyan, kTitle).End();
  // Shared by the eight DIMM captions, so a change here shows in all of them. The five storage
  // ports share 47167 in the same way.
  w.Set(47150).Caption(353, kWhite, kLine).End();
  w.Set(47164).At(371, 0, 353, 188).A(kRowSpacing, 10).A(kRowAlign, 1).End();
  w.Set(47166).Caption(353, kCyan, kTitle).End();
  w.Set(47165).Box(353, 135).A(kRowSpacing, 10).A(kRowAlign, 1).End();
  w.Set(47167).Caption(353, kWhite, kLine).End();
  w.Set(47161).At(18, 157, 358, 50).A(kRowColumns, 5).A(kRowSpacing, 0).A(kRowAlign, 0).End();
  // A() takes unsigned values, so a margin of minus four is written as its 32-bit two's
  // complement: 0x100000000 - 4 = 0xFFFFFFFC.
  w.Set(47160).At(0, 0, 358, 25).A(attr::kVerticalMargin, 0xFFFFFFFC).Text(kCyan, kTitle);
  w.A(attr::kAutoHeight, 0)
      .A(attr::kCaptionFits, 0)
      .A(attr::kCaptionVerticalAlign, 1)
      .A(attr::kCaptionAlign, 0);
  w.End();
  // Wide enough for "Disabled" in every language, the profile's name beside it.
  w.Set(47162).At(0, 0, 140, 25).A(attr::kHorizontalMargin, 2).A(attr::kVerticalMargin, 5);
  w.A(gui::attribute::kOneOfVerticalAlign, 0).A(gui::attribute::kLabelLeft, 5).Text(kWhite, 14);
  w.A(attr::kFocusedText, kWhite).A(attr::kHoverText, kCyan).A(attr::kHoverFocusedText, kWhite);
  w.A(attr::kDisabledText, kGrey).A(1010, kWhite).A(1011, 0).A(1014, kCyan).A(1012, kCyan).A(1016, kWhite);
  // The literals ending in 1CECFE are kCyan with less alpha: 0x99 is 60 percent, 0x66 is 40
  // percent and 0x80, further on, about half. They do not follow if kCyan is changed.
  w.A(1017, 0).A(1018, kWhite).A(1019, 0x991CECFE).A(1020, kWhite).A(1021, 0x661CECFE);
  w.A(1000, kWhite).A(1001, kWhite).A(1002, kGrey).A(1003, kCyan).A(1005, 1).A(1006, 0x801CECFE);
  w.A(1007, kGrey)
      .A(1008, 1)
      .Guid(attr::kNormalFile, kDropArrowFile)
      .Guid(attr::kFocusedFile, kDropArrowLitFile);
  w.Guid(attr::kHoverFile, kDropArrowLitFile).Guid(325, kDropArrowHoverFocusedFile);
  w.A(gui::attribute::kDropHeight, 10).A(gui::attribute::kDropWidth, 17).A(attr::kEnabled, 1).End();
  // Starts five pixels after the choice, which is 140 wide, and fills the rest of the row: 145 +
  // 213 = 358. If the choice is widened, this has to move right and shrink by the same amount.
  w.Set(47163).At(145, 0, 213, 28).A(attr::kVerticalMargin, 0xFFFFFFFC).Text(kWhite, kLine);
  w.A(attr::kAutoHeight, 0)
      .A(attr::kCaptionFits, 0)
      .A(attr::kCaptionVerticalAlign, 1)
      .A(attr::kCaptionAlign, 0);
  w.End();
  // Fans.
  w.Set(47177).At(0, 437, 726, 246).End();
  // As wide as the room up to the graph's title: a longer language's title stays on one line.
  w.Set(47178).At(18, 9).Caption(340, kCyan, kTitle).End();
  w.Set(47179).At(18, 36, 358, 195).A(kRowSpacing, 0).A(kRowAlign, 0).End();
  w.Set(47180).At(0, 0).A(attr::kWidth, 358).A(attr::kAutoHeight, 1).A(kRowAlign, 5).End();
  // No row of kRows names the sets 47181 to 47184. Sets are also picked by key at run time, as
  // BuildPimFanList does for its rows, so a set missing from the table is not for that reason free
  // to be deleted.
  w.Set(47181).Box(175, 44).A(kRowColumns, 2).End();
  w.Set(47182).Box(31, 31).End();
  w.Set(47183).Caption(140, kWhite, kLine).End();
  w.Set(47184).Caption(140, kWhite, kLine).End();
  // The panel's title on the left ends at 18 + 340 = 358, which leaves 13 pixels before this one.
  w.Set(47185).At(371, 9).Caption(97, kCyan, kTitle).End();
  w.Set(47186).At(371, 29, 270, 169).Image(1794).End();
  // The chart has exactly the place and size of the picture in the set above, so the two must be
  // moved and resized together. The origin then shifts the curve inside that area.
  w.Set(47187).At(371, 29, 270, 169).A(gui::attribute::kOriginX, 17).A(gui::attribute::kOriginY, 13);
  w.A(gui::attribute::kChartParameters, kNoChartData).A(gui::attribute::kFanCurves, kNoChartData);
  w.A(gui::attribute::kCurveColour, kCyan).End();
  // It tells the view when the pointer comes and goes: its tooltip says what the fan page is for.
  w.Set(47188).At(386, 201, 135, 33).Text(kWhite, 14).A(attr::kCaptionVerticalAlign, 1);
  w.A(attr::kCaptionAlign, 1).A(attr::kHoverText, kCyan).A(attr::kFocusedText, kWhite);
  w.A(attr::kHoverFocusedText, kWhite).A(attr::kReportHover, 1);
  // Has to stand before End(), since it writes into the set that is still open.
  FramedButton(w);
  w.End();
  // The tuning profile.
  w.Set(47190).At(727, 78, 297, 608).End();
  // The right column is 608 high and holds three parts: tuning from 0 to 228, boot priority from
  // 230 to 230 + 311 = 541, and the boot menu from 541 to 607.
  w.Set(47192).At(0, 0, 297, 228).End();
  // The profile's small picture stands right of the large one: at the left it lay under the column of the
  // three profile words.
  w.Set(47199).At(212, 94, 50, 50).Image(1800).End();
  // The three profile words end at 14 + 82 = 96, four pixels to the left of this picture, and it
  // ends at 190, short of the small one at 212.
  w.Set(47195).At(100, 87, 90, 80).Image(1796).End();
  w.Set(47193).At(13, 7).Caption(275, kCyan, kTitle).End();
  w.Set(47194).At(13, 29).Caption(275, kDim, 13).End();
  w.Set(47204).At(14, 80).Caption(82, kDim, 11).End();
  w.Set(47206).At(14, 102).Caption(82, kDim, 11).End();
  w.Set(47208).At(14, 124).Caption(82, kDim, 11).End();
  w.Set(47209).At(80, 174, 130, 28).Text(kWhite, 14).A(attr::kFill, 1).A(attr::kBorder, 1);
  w.A(attr::kCaptionVerticalAlign, 1).A(attr::kCaptionAlign, 1).A(attr::kFocusedText, kWhite);
  w.A(attr::kHoverText, kCyan).A(1000, 1).A(1001, kCyan).A(1002, kGrey).A(1003, kCyan).A(1005, 1);
  w.A(1006, 0xF2000000).A(1007, kGrey).A(1008, 0xF2000000).End();
  // The arrows touch the name button on both sides: this one ends at 55 + 25 = 80, where the name
  // starts, and the name ends at 80 + 130 = 210, where the next arrow starts. A wider name has to
  // move an arrow too.
  w.Set(47210).At(55, 176, 25, 25).Image(1289).A(kImageFocusedId, 1290).A(kImageHoverId, 1291);
  w.A(attr::kReportWhenDisabled, 1).End();
  w.Set(47211).At(210, 176, 25, 25).Image(1297).A(kImageFocusedId, 1298).A(kImageHoverId, 1299);
  w.A(attr::kReportWhenDisabled, 1).End();
  // The boot priority.
  w.Set(47212).At(0, 230, 297, 311).End();
  // The heading and its hint end short of "Switch all", which is wider than its design for the longer
  // languages' caption.
  w.Set(47213).At(9, 8).Caption(kBootHeadingWidth, kCyan, kTitle).End();
  w.Set(47214).At(9, 31).Caption(kBootHeadingWidth, kDim, kLine).End();
  w.Set(47215).At(176, 15, 105, 33).Text(kWhite, 14).A(attr::kCaptionVerticalAlign, 1);
  w.A(attr::kCaptionAlign, 1).A(attr::kHoverText, kCyan).A(attr::kFocusedText, kWhite);
  w.A(attr::kHoverFocusedText, kWhite);
  FramedButton(w);
  w.End();
  // The list reaches the bottom of its panel: 66 + 245 = 311.
  w.Set(47216).At(13, 66, 271, 245).A(kLayoutParameter0, 0).A(kListSpacing, 10).End();
  // One set per device kind of a boot priority item: its pictures for the normal, focused and hover looks.
  constexpr struct {
    // Not free to choose: BuildPimBootList finds an item's set by adding the number of its device
    // kind to a base key, so these keys follow the order of that enumeration.
    uint32_t key;
    uint16_t normal, focused, hover;
  } kBootItems[] = {{47229, 1818, 1819, 1820},
                    {47230, 1809, 1810, 1811},
                    {47231, 1806, 1807, 1808},
                    {47233, 1812, 1813, 1814}};
  for (const auto& item : kBootItems) {
    // As wide as the list that holds it, 271; the two widths are written separately and have to be
    // changed together.
    w.Set(item.key).Box(271, 54).Text(kWhite, kLine).A(attr::kFocusedText, kCyanGlow);
    w.A(attr::kCaptionVerticalAlign, 1).A(attr::kCaptionLeft, 44).A(attr::kCaptionFitsHeight, 1);
    w.Image(item.normal).A(kImageFocusedId, item.focused).A(kImageHoverId, item.hover).End();
  }
  w.Set(47217).At(0, 541, 297, 66).End();
  w.Set(47218).At(0, 4, 297, 2).Image(1804).End();
  w.Set(47219).At(13, 6, 271, 59).A(attr::kButtonLayout, 1).A(attr::kButtonWidth, 271);
  w.A(attr::kIconSize, 20).Text(kWhite, 14).A(attr::kFocusedText, kWhite).A(attr::kHoverText, kCyan);
  w.A(attr::kFocusedBackground, kCyanGlow).A(kCaptionPictureId, 1828).A(kCaptionPictureFocusedId, 1829);
  w.A(kCaptionPictureHoverId, 1829).End();
  // The bottom bar.
  w.Set(47238).At(0, 708, 1024, 29).A(kBarSpacing, 3).End();
  // The three separators between the bar's buttons share one set, and the bar places its children
  // by spacing, so a button's own place stays 0, 0.
  BarButton(w, 47240);
  w.End();
  w.Set(47239).Box(3, 24).Image(768).End();
  BarButton(w, 47241);
  w.End();
  BarButton(w, 47242);
  w.A(attr::kButtonLayout, 2).A(attr::kIconSize, 21).A(kCaptionPictureId, 7).A(kCaptionPictureFocusedId, 7);
  w.A(kCaptionPictureHoverId, 8).End();
  BarButton(w, 47243);
  w.A(attr::kReportHover, 1).End();
}

constexpr size_t kSetRows = [] {
  // The counting run. The array's size must be known before it can be declared, and the extra one
  // is for the row that closes the whole table.
  SetWriter w(nullptr);
  WriteSets(w);
  return w.count() + 1;
}();
// The filling run, with the closing row put in the last place. Should the two runs ever differ so
// that a row lands outside the array, the constant evaluation fails and the build stops.
constexpr std::array<AttributeSetRow, kSetRows> kSets = [] {
  std::array<AttributeSetRow, kSetRows> sets{};
  SetWriter w(sets.data());
  WriteSets(w);
  sets[kSetRows - 1] = kEndOfSets;
  return sets;
}();

constexpr uint32_t kFaqGround = 0xFFC5C6C8;

// The popup has its own table, numbered on from the view's, because its tree is built separately.
// It ends at 604 + 100 = 704, four pixels above the bottom bar at 708.
constexpr void WriteFaqSets(SetWriter& w) {
  // Over the view's "Search on FAQ" button at the end of the bottom bar, right-aligned with it.
  w.Set(47244).At(688, 604, 300, 100).End();
  // Opaque: the popup lies over the tuning panel's texts, which must not show through it.
  w.Set(47245).At(0, 0, 300, 100).A(attr::kBackground, kFaqGround).End();
  w.Set(47246).At(0, 0, 300, 100).A(attr::kTrackFocusPath, 1).End();
  w.Set(47247).At(10, 10, 81, 81).Image(2573).End();
  // Clears the emblem, which ends at 10 + 81 = 91, by ten pixels, and ends at 101 + 190 = 291
  // inside the frame of 300.
  w.Set(47248).At(101, 10).Caption(190, 0xFF000000, kLine).End();
}
// Counts and fills in the same two steps as the view's sets, again with one place more for the
// closing row.
constexpr size_t kFaqSetRows = [] {
  SetWriter w(nullptr);
  WriteFaqSets(w);
  return w.count() + 1;
}();
constexpr std::array<AttributeSetRow, kFaqSetRows> kFaqSets = [] {
  std::array<AttributeSetRow, kFaqSetRows> sets{};
  SetWriter w(sets.data());
  WriteFaqSets(w);
  sets[kFaqSetRows - 1] = kEndOfSets;
  return sets;
}();

}  // namespace

// These four return views of constant tables that last as long as the program, so the caller may
// keep them but cannot write through them. The spans of sets include the closing row.
std::span<const LayoutRow> PimRows() { return kRows; }
std::span<const AttributeSetRow> PimSets() { return kSets; }
std::span<const LayoutRow> PimFaqRows() { return kFaqRows; }
std::span<const AttributeSetRow> PimFaqSets() { return kFaqSets; }

// Makes the block that fills a chart's empty place in the sets. The fan graph gets mode 1 and no
// scale; the CPU chart gets mode 0 and 100 at the scale's offset. Another row id gives a block of
// zeros, which reads as graph mode.
std::array<uint8_t, gui::CCurveChartContainer::kParameterBytes> ChartParameters(uint32_t row_id) {
  // The CPU temperature's running graph, 0 to 100 degrees over its height; the fan profile's curve.
  constexpr uint8_t kGraphMode = 0, kCurveMode = 1, kFullScaleDegrees = 100;
  // The braces zero the block, so bytes not set below are zero.
  std::array<uint8_t, gui::CCurveChartContainer::kParameterBytes> parameters{};
  parameters[0] = row_id == row::kFanGraph ? kCurveMode : kGraphMode;
  if (row_id == row::kCpuChart) parameters[gui::CCurveChartContainer::kFullScaleOffset] = kFullScaleDegrees;
  return parameters;
}

// BuildLayoutTree calls this for the rows of both trees. Rows that behave in a special way are
// named in the switch; the others are looked up in the tables. For example, 45084 has a string and
// no handler and becomes item::kText, while the picture 45058 has no string and gives 0.
uint32_t PimItemType(uint32_t row_id) {
  switch (row_id) {
    case row::kRoot:
      return item::kViewRoot;
    case row::kClock:
    case row::kTuningPicture:
    case row::kTuningName:
    case row::kSwitchAll:
    case row::kBootMenu:
    case row::kDefault:
    case row::kSaveExit:
    case row::kAdvancedMode:
    case kFaqEmblem:
      return item::kButton;
    case row::kLanguage:
    case row::kVentraControl:
    case row::kSearchFaq:
      return item::kToolButton;
    case row::kCpuChart:
      return item::kCpuChart;
    case row::kDramProfile:
      return item::kDramProfile;
    case row::kTuningPrevious:
    case row::kTuningNext:
      return item::kArrow;
    case row::kBootList:
      return item::kBootList;
    case row::kFaqRoot:
      return item::kFaqRoot;
  }
  // A text without a handler is a static text; every other row is a plain item.
  for (std::span<const LayoutRow> rows : {PimRows(), PimFaqRows()})
    for (const LayoutRow& r : rows)
      if (r.id == row_id) return r.string_id && !r.handler ? item::kText : 0;
  // An id found in neither table is treated as a plain item too.
  return 0;
}

namespace {

// The callbacks of the tool buttons, by row.
ItemHandler ToolCallback(uint32_t row_id) {
  // The cases are the same three rows that PimItemType calls kToolButton. A new tool button must
  // be added in both places; if it is missing here, it is marked as having a callback but gets a
  // null one.
  switch (row_id) {
    case row::kLanguage:
      return &OnPimLanguageButton;
    case row::kVentraControl:
      return &OnPimVentraButton;
    case row::kSearchFaq:
      return &OnPimFaqButton;
  }
  return nullptr;
}

// Every row's handler is also its payload's second callback, the one the item events call; a tool button's
// second callback is its own.
void CompletePayloads(GuiItemNode& root) {
  // Changes the payloads in place and may run again without harm to the result, as it derives
  // `second` from the row id or the handler.
  ForEachNode(&root, [](GuiItemNode& node) {
    // Nodes without a record or a payload have nowhere to keep a callback and are passed over.
    if (!node.record || !node.record->payload) return;
    StaticItemPayload& payload = *node.record->payload;
    if (node.record->item_type == item::kToolButton) {
      payload.second = ToolCallback(node.id);
      // Set here because a tool button's callback comes from ToolCallback and not from a handler
      // in its row.
      node.has_callback = true;
    } else if (node.record->item_type != item::kBootList && node.record->item_type != item::kViewRoot) {
      // A row without a handler gets a null second callback. The boot list and the view's root do
      // not come here and keep what their payloads hold.
      payload.second = payload.handler;
    }
  });
}

// A node of the view made at run time (a fan row, a boot priority item): a static record of `type`.
std::unique_ptr<GuiItemNode> NewNode(LayoutType layout, uint32_t value_type, uint32_t set_key, uint32_t type,
                                     uint32_t string_id, std::unique_ptr<StaticItemPayload> payload,
                                     void* context) {
  // Takes over the payload. The context and the payload change places between the two parameter
  // lists.
  return board_table::NewStaticNode(layout, value_type, set_key, type, string_id, context,
                                    std::move(payload));
}

// The fans the view shows: the caption's and the reading's strings.
constexpr struct {
  // An entry here becomes one row of the fan list, in this order.
  StringId caption, reading;
} kFans[] = {{StringId::PimCpuFan, StringId::PimCpuFanSpeed},
             {StringId::PimChassisFan, StringId::PimChassisFanSpeed}};

// Finds the list by the key of its attribute set, not by row id. It appends without clearing, so a
// second call on the same tree would show the fans twice.
void BuildPimFanList(GuiItemNode& root, const ScreenGeometry& geometry, void* context) {
  GuiItemNode* list = FindItemNode(&root, key::kFanList);
  // A tree without the list is left as it is.
  if (!list) return;
  for (const auto& fan : kFans) {
    auto row = NewNode(LayoutType::ControlRow, 0, key::kFanRow, 0, 0, std::make_unique<StaticItemPayload>(),
                       context);
    AppendChildNode(*row, NewNode(LayoutType::Spinner, 0, key::kFanSpinner, 0, 0,
                                  std::make_unique<StaticItemPayload>(), context));
    AppendChildNode(*row, NewNode(LayoutType::Caption, kText, key::kFanCaption, item::kText, S(fan.caption),
                                  std::make_unique<StaticItemPayload>(), context));
    AppendChildNode(*row, NewNode(LayoutType::Caption, kText, key::kFanReading, item::kText, S(fan.reading),
                                  std::make_unique<StaticItemPayload>(), context));
    // The row is handed over once its three parts are in it; after this the list owns it and `row`
    // is empty.
    AppendChildNode(*list, std::move(row));
  }
  // The new nodes carry just the key of a set. This gives them their attributes, so it must come
  // after the last append.
  ApplyAttributeSets(*list, PimSets(), geometry);
}

}  // namespace

// Returns a tree the caller owns, or null if the layout could not be built. The order matters:
// rows are dropped before building, and payloads are replaced before they are completed.
std::unique_ptr<GuiItemNode> BuildPimModeTree(const ScreenGeometry& geometry, const PimBoardChoices& board,
                                              void* context) {
  // A copy, because kRows is constant and the removal below works on the array itself.
  std::array<LayoutRow, std::size(kRows)> rows;
  std::copy(std::begin(kRows), std::end(kRows), rows.begin());
  // Falls as rows are removed; what lies past it in the array is no longer part of the layout.
  size_t count = rows.size();
  // A board that trims its screens shows no wordmark.
  if (board.trimmed) {
    const uint32_t logo[] = {row::kLogo};
    (void)RemoveLayoutRows(rows, count, logo);
  }
  // Takes the first `count` rows, not the whole array.
  std::unique_ptr<GuiItemNode> root =
      BuildLayoutTree(std::span(rows.data(), count), PimSets(), geometry, &PimItemType, context);
  if (!root) return nullptr;
  // The board may keep its storage ports off the view.
  if (board.hide_storage)
    if (GuiItemNode* ports = FindNodeById(root.get(), row::kStoragePorts))
      while (ports->first_child()) RemoveChildNode(*ports, ports->first_child());
  root->has_callback = true;
  // The M.P.R.S. choice lists the memory's stored profiles; the view fills them in when it is shown.
  if (GuiItemNode* dram = FindNodeById(root.get(), row::kDramProfile)) {
    // Replaces the payload the builder made with one that can hold options, so the handler and the
    // context have to be set again here. `second` is left to CompletePayloads.
    auto options = std::make_unique<OptionListPayload>();
    options->handler = options->changed = &OnDramProfileChosen;
    options->context = context;
    dram->record->payload = std::move(options);
    dram->value_kind = uint32_t(gui::ValueKind::OneOf);
    dram->has_callback = true;
  }
  // CompletePayloads passes over the view's root, so this callback is not overwritten by the root
  // row's handler, which is null.
  root->record->payload->second = &StepPimInformation;
  if (GuiItemNode* list = FindNodeById(root.get(), row::kBootList))
    list->value_kind = uint32_t(gui::ValueKind::OneOf);
  // Must come after the new DRAM payload is in place, or that payload would be left without its
  // second callback.
  CompletePayloads(*root);
  // Comes after the payloads are completed; the fan rows are static and have no handler to copy.
  BuildPimFanList(*root, geometry, context);
  return root;
}

// The same steps as for the view, without the board's choices. Gives null when the layout cannot
// be built, otherwise a tree the caller owns.
std::unique_ptr<GuiItemNode> BuildPimFaqPopup(const ScreenGeometry& geometry, void* context) {
  std::unique_ptr<GuiItemNode> root =
      BuildLayoutTree(PimFaqRows(), PimFaqSets(), geometry, &PimItemType, context);
  if (!root) return nullptr;
  root->has_callback = true;
  CompletePayloads(*root);
  return root;
}

// Adds the options in the order given: 3 then 1 makes two items carrying those numbers. Nothing is
// cleared first, so refilling a list needs FreeBootPriorityItems before it. False means the tree
// has no boot list; no options at all still gives true.
bool BuildPimBootList(GuiItemNode& root, std::span<const uint16_t> options, const ScreenGeometry& geometry,
                      void* context) {
  GuiItemNode* list = FindItemNode(&root, key::kBootList);
  if (!list) return false;
  for (uint16_t option : options) {
    auto payload = std::make_unique<BootOptionPayload>();
    // The number ties the item to its boot option; the node itself gets no string id, hence the 0
    // below.
    payload->number = option;
    // The device kind picks the set, and with it the item's pictures for its looks.
    uint32_t set = key::kBootItemBase + uint32_t(GetBootDeviceKind(option));
    auto node = NewNode(LayoutType::PushButton, kText, set, item::kBootItem, 0, std::move(payload), context);
    node->has_callback = true;
    AppendChildNode(*list, std::move(node));
  }
  // Once for the whole list and after the loop, because the items have just their set's key until
  // then.
  ApplyAttributeSets(*list, PimSets(), geometry);
  // The list's children have changed, so repainting what is already there would not show them; it
  // has to be built anew.
  list->redraw = RedrawLevel::Rebuild;
  return true;
}

// Empties the list and leaves the list node itself in the tree. It does not ask for a redraw;
// BuildPimBootList does that when it fills the list again.
void FreeBootPriorityItems(GuiItemNode& root) {
  GuiItemNode* list = FindItemNode(&root, key::kBootList);
  if (!list) return;
  // Asks for the first child again on each round, since the one just handled is gone. An empty
  // list ends the loop at once.
  while (GuiItemNode* item = list->first_child()) {
    // The item's widget takes its own parts with it.
    if (gui::CContainer* shown = item->container.get(); shown && shown->widget())
      shown->widget()->RemoveFromParent();
    // Comes after the widget is detached, because the widget is reached through the node's
    // container and `item` must not be used once the node is removed.
    RemoveChildNode(*list, item);
  }
}

}  // namespace frontend::one_page
