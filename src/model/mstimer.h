// mstimer.h -- the model clock: milliseconds since the last reset, from the high-resolution
// counter when there is one, else from a 32-bit millisecond clock that may wrap.
#pragma once

#include <cstdint>

struct _Timer {
  int64_t frequency;         // counter ticks per second
  float resolution;          // milliseconds per tick
  uint32_t mmTimerStart;     // millisecond clock at the last reset
  int64_t pcTimerStart;      // counter at the last reset
  int usePerformanceCounter;
  int pauseCount;            // while above 0 the clock reads pauseTime
  double pauseTime;
};
typedef _Timer TIMER;

TIMER* Timer_GetNewTimer();  // a started clock; free it with delete
void Timer_Timer(TIMER* tim);
void Timer_Reset(TIMER* tim);
double Timer_GetTime(TIMER* tim);

// --- Clock sources ---
// The counter follows the platform clock (so scripted runs see scripted time); the
// millisecond clock is the system's steady clock. Tests substitute their own: a frequency
// of 0 means there is no counter. Null functions restore the defaults.
typedef int64_t (*TimerCounterFun)();
typedef uint32_t (*TimerMillisFun)();
void Timer_SetClockSources(TimerCounterFun counter, int64_t frequency, TimerMillisFun millis);
