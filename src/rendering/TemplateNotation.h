/*
 * Forwards to the layout's enum values, option constants and format factories without adding
 * state, so what is written here has the types the element and band constructors take.
 */
#pragma once
// Short names for declaring templates as tables that read like their
// design: alignment, frame, options, band kinds and value formats.
#include "rendering/TextLayout.h"

namespace plexa::rendering::notation {

inline constexpr TAlignment left = TAlignment::Left;
// Pads on both sides, the odd blank going behind: 5 characters in a width of 10 get 2 in front and
// 3 after.
inline constexpr TAlignment centre = TAlignment::Centre;
inline constexpr TAlignment right = TAlignment::Right;

inline constexpr unsigned none = eoNone;
inline constexpr unsigned wrap = eoWrap;
inline constexpr unsigned autoHeight = eoAutoHeight;
inline constexpr unsigned hidden = eoHidden;

inline constexpr TBandKind header = TBandKind::Header;
// The three detail kinds are laid out only when the template has data; bands follow their kind,
// not their place in the table.
inline constexpr TBandKind detailHeader = TBandKind::DetailHeader;
inline constexpr TBandKind detail = TBandKind::Detail;
inline constexpr TBandKind detailFooter = TBandKind::DetailFooter;
inline constexpr TBandKind footer = TBandKind::Footer;

inline constexpr TBandSizing fixed = TBandSizing::Fixed;
inline constexpr TBandSizing grows = TBandSizing::Grows;

inline TValueFormat General(int digits = 16) { return TValueFormat::General(digits); }
inline TValueFormat Mask(const char* mask) { return TValueFormat::Mask(mask); }
inline TValueFormat Currency() { return TValueFormat::Currency(); }
inline TValueFormat BlankIfZero() { return TValueFormat().BlankIfZero(); }

}  // namespace plexa::rendering::notation
