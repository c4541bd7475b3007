// mstimer.cpp -- the model clock that drives each model's animation.
#include "model/mstimer.h"

#include <chrono>

#include "core/kovaalloc.h"
#include "extern/platform.h"

// Measures elapsed milliseconds by subtracting a stored start from one of two replaceable clock
// sources. The sources are shared by every timer, but a timer fixes its kind of source and tick
// length in Timer_Timer. Timer_SetClockSources therefore belongs before the timers are made: an
// existing one would read the new function with its old start and tick length.
static constexpr int64_t PLATFORM_TICKS_PER_SECOND = 1000000;

static int64_t platformCounter() { return static_cast<int64_t>(platformGetTime() * PLATFORM_TICKS_PER_SECOND); }

static uint32_t steadyMillis() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

static TimerCounterFun counterNow = platformCounter;
static int64_t counterFrequency = PLATFORM_TICKS_PER_SECOND;
static TimerMillisFun millisNow = steadyMillis;

void Timer_SetClockSources(TimerCounterFun counter, int64_t frequency, TimerMillisFun millis) {
  counterNow = counter ? counter : platformCounter;
  // A frequency passed without a counter is ignored, since the default counter has its own.
  counterFrequency = counter ? frequency : PLATFORM_TICKS_PER_SECOND;
  millisNow = millis ? millis : steadyMillis;
}

TIMER* Timer_GetNewTimer() {
  TIMER* tim = kovaNewRecordOrDie<TIMER>("out of memory\n");
  Timer_Timer(tim);
  return tim;
}

void Timer_Timer(TIMER* tim) {
  tim->frequency = counterFrequency;
  // A frequency of 0 or less selects the millisecond clock, which also keeps the division below
  // from seeing zero.
  if (counterFrequency > 0) {
    tim->usePerformanceCounter = 1;
    tim->pcTimerStart = counterNow();
    float perTick = static_cast<float>(1.0 / static_cast<double>(tim->frequency));
    // At 1000000 ticks a second this is 0.001, so 2500 ticks read as 2.5 ms.
    tim->resolution = static_cast<float>(1000.0 * perTick);
  } else {
    tim->usePerformanceCounter = 0;
    tim->mmTimerStart = millisNow();
  }
  tim->pauseCount = 0;
  tim->pauseTime = 0.0;
}

double Timer_GetTime(TIMER* tim) {
  if (tim->pauseCount > 0) return tim->pauseTime;
  if (tim->usePerformanceCounter) {
    float ticks = static_cast<float>(counterNow() - tim->pcTimerStart);
    return ticks * tim->resolution;
  }
  // Unsigned subtraction keeps the interval right across a wrap of the 32-bit clock.
  return static_cast<double>(static_cast<uint32_t>(millisNow() - tim->mmTimerStart));
}

void Timer_Reset(TIMER* tim) {
  if (tim->usePerformanceCounter)
    tim->pcTimerStart = counterNow();
  else
    tim->mmTimerStart = millisNow();
  // Read after the start has moved, so a running clock stores a time near 0.
  tim->pauseTime = Timer_GetTime(tim);
}
