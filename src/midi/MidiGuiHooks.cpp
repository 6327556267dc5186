/*
 * Keeps the single installed hooks pointer; setting null uninstalls it.
 */
#include "midi/MidiGuiHooks.h"

namespace Work::MidiCommands
{
namespace
{
MidiGuiHooks* hooksInstance = nullptr;
}

void MidiGuiHooks::SetInstance (MidiGuiHooks* hooks) noexcept { hooksInstance = hooks; }

MidiGuiHooks* MidiGuiHooks::GetInstance() noexcept { return hooksInstance; }
} // namespace Work::MidiCommands
