#pragma once

#include <QString>
#include <array>
#include <optional>

namespace korvel {

// A colour as red, green and blue, so that the table below needs no window library; the
// pages make their colours of it.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What a row of an IPRA list (and a group's tab) is marked as: one of the four states the
// events give, or, over them, that nobody is responsible for it yet, that its end is near,
// that it has passed, or that the IPRA is closed (records/ipra_marks.h decides which).
enum class IpraMark {
    InWork,
    Returned,
    InReview,
    Accepted,
    Undistributed,
    EndingSoon,
    Overdue,
    Closed
};
inline constexpr int kIpraMarkCount = 8;

// The state code of a closed IPRA (refused as a whole, or closed without execution), over
// the four the events give.
inline constexpr int kClosedState = 5;

struct IpraMarkInfo {
    IpraMark mark;
    QString name;  // the words lists, legends and reports show
    Rgb colour;    // drawn with black text
};

// Every mark in the order the legend shows them: the four states (codes 1 to 4), then the
// others; the closed state (code 5) last.
const std::array<IpraMarkInfo, kIpraMarkCount>& ipraMarks();
const IpraMarkInfo& ipraMarkInfo(IpraMark mark);

// IPRA state codes of kv_ipra_mo (1 to 5), as marks, names and colours; none for any other
// code.
std::optional<IpraMark> markOfIpraState(int state);
QString IpraStateName(int state);  // the code itself for any other code
std::optional<Rgb> IpraStateRgb(int state);

// Event states of k_evdt (0 to 3): their names and colours. Event state n has the colour
// of IPRA state n + 1.
QString EventStateName(int state);  // the code itself for any other code
std::optional<Rgb> EventStateRgb(int state);

}  // namespace korvel
