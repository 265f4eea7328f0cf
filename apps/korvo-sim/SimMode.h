#pragma once

namespace korvo::sim {

// The piece of equipment a run plays.
enum class SimMode { Torfresma, Aplipack, Serial, Asuan, Printer };

} // namespace korvo::sim
