// A main heap and a small table of animation sets parsed from writer-made bytes,
// for the animation tests. The table stands in for the base sets: set i of the
// table is set id i.
#pragma once
#include <cstdint>
#include <vector>

#include "core/heap.h"
#include "core/system.h"
#include "render/anim_file.h"
#include "support/mdd_writer.h"

struct AnimTestSets {
    static constexpr uint16_t COUNT = ANIM_BASE_SET_COUNT;
    AnimSet sets[COUNT] = {};

    void start()
    {
        heap_reset_all();
        main_heap = heap_create(4u << 20);
        system_flags.store(0);
        anim_file_reset();
        anim_sets = AnimSetTable{COUNT, sets};
    }
    void stop()
    {
        anim_file_reset();
        heap_reset_all();
    }
    AnimSet* load(uint16_t id, const MddFileDesc& desc)
    {
        const std::vector<uint8_t> bytes = mdd_write(desc);
        mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), "fixture.mdd");
        return &sets[id];
    }
};
