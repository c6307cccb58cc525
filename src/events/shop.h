// The shop window: goods, prices and the purchase rule. Game thread only.
#pragma once

struct Task;

// Creation callback (list 27; ints: the trigger zone's parameters 3, 4, 5 and 2).
void shop_create(Task* task);
