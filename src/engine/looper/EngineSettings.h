#pragma once

#include <atomic>

namespace Work
{
/**
    The setting items that the audio engine reads while it runs, as single atomic
    words. The settings store writes them on the message thread whenever an item
    changes; the looper and the audio host read them on the audio thread. Each starts
    at the item's default.
*/
struct EngineSettings
{
    /** Item 1: step the loop cursor after a recording ends. */
    std::atomic<bool> advanceCursorAfterRecording { true };

    /** Item 2: move the cursor onto the loop that undo or redo touched. */
    std::atomic<bool> moveCursorsAfterUndoRedo { true };

    /** Item 5: add every input channel to the output channel of the same number. */
    std::atomic<bool> inputThru { false };

    /** Item 8: moving or choosing the cursor carries a running recording along. */
    std::atomic<bool> recordingFollowsCursor { false };

    /** Item 11: 0 no loop-division button; 1 to 4 how far the loop-length type cycles. */
    std::atomic<int> loopDivision { 0 };

    /** Item 13: latency compensation in milliseconds, 0 to 25. */
    std::atomic<int> latencyCompensationMs { 10 };
};
} // namespace Work
