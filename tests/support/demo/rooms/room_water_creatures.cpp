// The room of the water, rolling and diving creatures: gyojinhonnin, hakutaku, hedge, hippocamp, kraken, condor.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_water_creatures(DemoRoom&) {}
