/*
 * Hands a limb's hit to the shared clink routine and returns its answer.
 */
#include "guardians/guardian1/guardian1.h"

#include "gimmicks/gimmick.h"

bool guardian1_limb_hit(Task* t)
{
    return gim_hit_clink(t);
}
