// The shared stand-ins for missing samples and instruments.
#include "music/song.h"

namespace vesk::music {

Sample EmptySample;
Instrument EmptyInstrument;

}  // namespace vesk::music
