// The pedal as the PC meets it over USB (kt9-sim --usb). Its serial line is a
// virtual one with no baud rate: what costs time is the USB frame each reply
// waits for and the pedal's own work. The figures, with where they come from:
#pragma once

#include <chrono>

namespace kt9::sim {

// A full-speed USB device is served in 1 ms frames (USB 2.0's
// start-of-frame interval). The model lets each reply leave
// on the first frame that starts after the request has arrived and the
// pedal's own work for it is done; a frame carries a whole reply, whatever
// its length.
inline constexpr std::chrono::microseconds kUsbFrame{1000};

// The pedal's chip erases its flash a page (512 instruction words) at a time,
// typically in 20 ms, and programs it a row (64 instruction words, one
// bootloader block) at a time, typically in 1.5 ms: the chip family's data
// sheet, program memory characteristics. The bootloader answers an erase or a
// block write once it is done.
inline constexpr std::chrono::microseconds kPageErase{20000};
inline constexpr std::chrono::microseconds kRowProgram{1500};

// The chip has no data EEPROM: the pedal keeps its records in flash, and
// storing one costs it a page erase before the rows are programmed. Its busy
// status says 1 for that long after the write arrived (the acknowledgement
// goes out at once; the rows' 1.5 ms each are left out).
inline constexpr std::chrono::microseconds kRecordStore = kPageErase;

}  // namespace kt9::sim
