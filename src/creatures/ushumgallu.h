// The ushumgallu (object type 140). Its creator is not built yet; what another
// creature's child takes from it is here. Game thread only.
#pragma once

struct Task;

// An update that keeps a child while its parent (pointer slot 0) lives with the
// serial kept in work slot 0: false once the parent has ended or its record went
// to another task.
bool ushumgallu_parent_alive(Task* t);
