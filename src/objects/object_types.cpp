/*
 * Maps object type numbers to the functions that set up objects of those types, and answers two
 * questions about a task from the creator it carries. The position in the table is the type
 * number, so inserting, removing or swapping a line renumbers objects; the numbers in the comments
 * are there to check against. Too many entries for OBJECT_TYPE_COUNT do not compile, while too few
 * leave null pointers at the end. The helpers below compare create_fn with a creator's address,
 * which makes the creator double as the object's kind. The player's creator has no entry in the
 * table, yet is recognised in the same way.
 */
#include "objects/object_types.h"

#include "creatures/ambient_walker.h"
#include "creatures/amon.h"
#include "creatures/andras.h"
#include "creatures/abaoaqu.h"
#include "creatures/anubis.h"
#include "creatures/argus.h"
#include "creatures/aspic.h"
#include "creatures/assassin.h"
#include "creatures/attack_emitter.h"
#include "creatures/axehead.h"
#include "creatures/ba.h"
#include "creatures/balance_scale.h"
#include "creatures/barrier_beam.h"
#include "creatures/beelzebub_fry.h"
#include "creatures/behemoth.h"
#include "creatures/blackdog.h"
#include "creatures/blob.h"
#include "creatures/bonnacon.h"
#include "creatures/brooding_flyer.h"
#include "creatures/buer.h"
#include "creatures/cailleach.h"
#include "creatures/cyclops.h"
#include "creatures/hun_dun.h"
#include "creatures/hushigihanamodoki.h"
#include "creatures/cait_sith.h"
#include "creatures/caster.h"
#include "creatures/cockatrice.h"
#include "creatures/garuda.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/dakini.h"
#include "creatures/devil.h"
#include "creatures/di_hong.h"
#include "creatures/emitter_trigger.h"
#include "creatures/enkidu.h"
#include "creatures/falling_scenery.h"
#include "creatures/evegxx.h"
#include "creatures/chonchon.h"
#include "creatures/condor.h"
#include "creatures/ghost.h"
#include "creatures/item_orb.h"
#include "creatures/jiang_shi.h"
#include "creatures/jumboghost.h"
#include "creatures/kodamanezumi.h"
#include "creatures/noduchi.h"
#include "creatures/naga.h"
#include "creatures/mandragora.h"
#include "creatures/xingtian.h"
#include "creatures/girtablilu.h"
#include "creatures/gozu_mezu.h"
#include "creatures/great_blob.h"
#include "creatures/sheet_walker.h"
#include "creatures/skanda.h"
#include "creatures/fire_jet.h"
#include "creatures/summoning_spot.h"
#include "creatures/floating_mask.h"
#include "creatures/gyojin.h"
#include "creatures/gyojinhonnin.h"
#include "creatures/hakutaku.h"
#include "creatures/halpas.h"
#include "creatures/hedge.h"
#include "creatures/hippocamp.h"
#include "creatures/kraken.h"
#include "creatures/hanuman.h"
#include "creatures/jyoka.h"
#include "creatures/magma_pillar.h"
#include "creatures/magma_stone.h"
#include "creatures/marchosias.h"
#include "creatures/miniboss.h"
#include "creatures/kakouju.h"
#include "creatures/keselanpatharan.h"
#include "creatures/kulullu.h"
#include "creatures/maskman.h"
#include "creatures/minianubis.h"
#include "creatures/mudman_spawner.h"
#include "creatures/rolling_block.h"
#include "creatures/tog.h"
#include "creatures/waterleaper.h"
#include "creatures/tai_sui.h"
#include "creatures/walker_spawner.h"
#include "creatures/rockhand.h"
#include "creatures/rusalii.h"
#include "creatures/sakushi.h"
#include "creatures/salamander.h"
#include "creatures/skelton.h"
#include "creatures/skeltonl.h"
#include "creatures/slime.h"
#include "creatures/troll.h"
#include "creatures/thunderbird.h"
#include "creatures/satan.h"
#include "creatures/seiren.h"
#include "creatures/killerrock.h"
#include "creatures/laser_turret.h"
#include "creatures/leucrocota.h"
#include "creatures/lizardman.h"
#include "creatures/bennu.h"
#include "creatures/backbeard.h"
#include "creatures/senounoshi.h"
#include "creatures/nuckelavee.h"
#include "creatures/monocoli.h"
#include "creatures/pan.h"
#include "creatures/umu_dabrutu.h"
#include "creatures/hekaton.h"
#include "creatures/kamaitachi.h"
#include "creatures/chi_you.h"
#include "creatures/chi_you_row.h"
#include "creatures/kuusarikku.h"
#include "creatures/urmahlullu.h"
#include "creatures/mushnahhu.h"
#include "creatures/mushhusu.h"
#include "creatures/laham.h"
#include "creatures/ushum.h"
#include "creatures/ugallu.h"
#include "creatures/ushumgallu.h"
#include "creatures/vimana.h"
#include "creatures/zu.h"
#include "creatures/walking_villager.h"
#include "creatures/winged_demon.h"
#include "creatures/skyfish.h"
#include "creatures/sphinx.h"
#include "creatures/tobihana.h"
#include "creatures/toujin.h"
#include "creatures/spriggans.h"
#include "creatures/yaksi.h"
#include "creatures/yowie.h"
#include "effects/fx.h"
#include "events/talk_point.h"
#include "gimmicks/ambient.h"
#include "gimmicks/area_triggers.h"
#include "gimmicks/bolt_trap.h"
#include "gimmicks/bonus_sprite.h"
#include "gimmicks/breakable.h"
#include "gimmicks/captions.h"
#include "gimmicks/chest.h"
#include "gimmicks/column.h"
#include "gimmicks/decorations.h"
#include "gimmicks/dial.h"
#include "gimmicks/falling_sprite.h"
#include "gimmicks/flag_timers.h"
#include "gimmicks/guardian_gate.h"
#include "gimmicks/lift_block.h"
#include "gimmicks/map_marker.h"
#include "gimmicks/moving_block.h"
#include "gimmicks/moving_panel.h"
#include "gimmicks/offset_block.h"
#include "gimmicks/passages.h"
#include "gimmicks/placed_blast.h"
#include "gimmicks/pressure_plate.h"
#include "gimmicks/push_block.h"
#include "gimmicks/push_door.h"
#include "gimmicks/quake.h"
#include "gimmicks/rising_gate.h"
#include "gimmicks/segmented_wall.h"
#include "gimmicks/shatter_wall.h"
#include "gimmicks/shooter.h"
#include "gimmicks/sound_objects.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/tile_gate.h"
#include "gimmicks/tilting_raft.h"
#include "gimmicks/timed_block.h"
#include "gimmicks/timers.h"
#include "gimmicks/tumbling_block.h"
#include "gimmicks/twin_hazard.h"
#include "gimmicks/weapon_switch.h"
#include "gimmicks/zones.h"
#include "player/player.h"
#include "save/save_points.h"
#include "world/overlay.h"
#include "world/tileblock.h"

// Each entry names the creator its object type will have; an entry whose module
// is not built yet holds the pending creator.
TaskFn object_type_table[OBJECT_TYPE_COUNT] = {
    gim_breakable_create,  //   0 gim_breakable_create
    creature1_create,  //   1 creature1_create
    creature2_create,  //   2 creature2_create
    skelton_create,  //   3 skelton_create
    tog_create,  //   4 tog_create
    tobihana_create,  //   5 tobihana_create
    kodamanezumi_create,  //   6 kodamanezumi_create
    gim_wall_create,  //   7 gim_wall_create
    gim_chest_create,  //   8 gim_chest_create
    gim_tile_gate_create,  //   9 gim_tile_gate_create
    gim_offset_block_create,  //  10 gim_offset_block_create
    gim_timed_trigger_create,  //  11 gim_timed_trigger_create
    gim_moving_panel_create,  //  12 gim_moving_panel_create
    gim_flag_timer_create,  //  13 gim_flag_timer_create
    room_tileblock_create,  //  14 room_tileblock_create
    gim_proximity_door_create,  //  15 gim_proximity_door_create
    gim_damage_zone_create,  //  16 gim_damage_zone_create
    gim_moving_block_create,  //  17 gim_moving_block_create
    gim_weapon_switch_create,  //  18 gim_weapon_switch_create
    gim_object_zone_create,  //  19 gim_object_zone_create
    gim_area_trigger_create,  //  20 gim_area_trigger_create
    argus_create,  //  21 argus_create
    axehead_create,  //  22 axehead_create
    cockatrice_create,  //  23 cockatrice_create
    condor_create,  //  24 condor_create
    people1_create,  //  25 people1_create
    creature26_create,  //  26 creature26_create
    gim_twin_hazard_create,  //  27 gim_twin_hazard_create
    maskman_create,  //  28 maskman_create
    noduchi_create,  //  29 noduchi_create
    rockhand_create,  //  30 rockhand_create
    ghost_spawner_create,  //  31 ghost_spawner_create
    jumboghost_create,  //  32 jumboghost_create
    skeltonl_create,  //  33 skeltonl_create
    fx_effect_sprite_create,  //  34 fx_effect_sprite_create
    fx_particle_emitter_create,  //  35 fx_particle_emitter_create
    ghost_create,  //  36 ghost_create
    fx_dust_cloud_create,  //  37 fx_dust_cloud_create
    hedge_create,  //  38 hedge_create
    cait_sith_create,  //  39 cait_sith_create
    bennu_create,  //  40 bennu_create
    mask_create,  //  41 mask_create
    buer_create,  //  42 buer_create
    sphinx_create,  //  43 sphinx_create
    gim_strike_switch_create,  //  44 gim_strike_switch_create
    gim_lift_block_create,  //  45 gim_lift_block_create
    gim_field_gate_b_create,  //  46 gim_field_gate_b_create
    gim_bonus_sprite_create,  //  47 gim_bonus_sprite_create
    gim_timed_block_create,  //  48 gim_timed_block_create
    evegxx_create,  //  49 evegxx_create
    gim_debris_block_b_create,  //  50 gim_debris_block_b_create
    gim_debris_block_create,  //  51 gim_debris_block_create
    creature52_create,  //  52 creature52_create
    gyojin_create,  //  53 gyojin_create
    gyojinhonnin_create,  //  54 gyojinhonnin_create
    hippocamp_create,  //  55 hippocamp_create
    kraken_create,  //  56 kraken_create
    waterleaper_create,  //  57 waterleaper_create
    nuckelavee_create,  //  58 nuckelavee_create
    killerrock_create,  //  59 killerrock_create
    slime_create,  //  60 slime_create
    magmastone_create,  //  61 magmastone_create
    kakouju_create,  //  62 kakouju_create
    fire_create,  //  63 fire_create
    pazuzu_create,  //  64 pazuzu_create
    mandragora_create,  //  65 mandragora_create
    naga_create,  //  66 naga_create
    garuda_create,  //  67 garuda_create
    blob_create,  //  68 blob_create
    hekaton_create,  //  69 hekaton_create
    spriggans_create,  //  70 spriggans_create
    gozu_mezu_create,  //  71 gozu_mezu_create
    bonnacon_create,  //  72 bonnacon_create
    hushigihanamodoki_create,  //  73 hushigihanamodoki_create
    monocoli_create,  //  74 monocoli_create
    jiang_shi_create,  //  75 jiang_shi_create
    senounoshi_create,  //  76 senounoshi_create
    backbeard_create,  //  77 backbeard_create
    tai_sui_create,  //  78 tai_sui_create
    hun_dun_create,  //  79 hun_dun_create
    pan_create,  //  80 pan_create
    hanuman_create,  //  81 hanuman_create
    enkidu_create,  //  82 enkidu_create
    marchosias_create,  //  83 marchosias_create
    beelzebub_fry_create,  //  84 beelzebub_fry_create
    mage_create,              //  85 mage_create
    seiren_create,  //  86 seiren_create
    xingtian_create,  //  87 xingtian_create
    sakushi_create,  //  88 sakushi_create
    leucrocota_create,  //  89 leucrocota_create
    peruyon_create,  //  90 peruyon_create
    zu_create,  //  91 zu_create
    lizardman_create,  //  92 lizardman_create
    aspic_create,  //  93 aspic_create
    kui_create,  //  94 kui_create
    sister_walker_spawner_create,  //  95 sister_walker_spawner_create
    ba_create,  //  96 ba_create
    chi_you_create,  //  97 chi_you_create
    toujin_create,  //  98 toujin_create
    di_hong_create,  //  99 di_hong_create
    cailleach_create,  // 100 cailleach_create
    keselanpatharan_create,  // 101 keselanpatharan_create
    hakutaku_create,  // 102 hakutaku_create
    kamaitachi_create,  // 103 kamaitachi_create
    minianubis_create,  // 104 minianubis_create
    yowie_create,  // 105 yowie_create
    troll_create,  // 106 troll_create
    anubis_create,  // 107 anubis_create
    assassin_create,  // 108 assassin_create
    abaoaqu_create,  // 109 abaoaqu_create
    andras_create,  // 110 andras_create
    chonchon_create,  // 111 chonchon_create
    cyclops_create,  // 112 cyclops_create
    vimana_create,  // 113 vimana_create
    gim_static_sprite_create,  // 114 gim_static_sprite_create
    blackdog_create,  // 115 blackdog_create
    salamander_create,  // 116 salamander_create
    skyfish_create,  // 117 skyfish_create
    magma_create,  // 118 magma_create
    thunderbird_create,  // 119 thunderbird_create
    rusalii_create,  // 120 rusalii_create
    yaksi_create,  // 121 yaksi_create
    dakini_create,  // 122 dakini_create
    jyoka_create,  // 123 jyoka_create
    mudman_spawner_create,  // 124 mudman_spawner_create
    halpas_create,  // 125 halpas_create
    behemoth_create,  // 126 behemoth_create
    skanda_create,  // 127 skanda_create
    gim_shooter_create,  // 128 gim_shooter_create
    amon_create,  // 129 amon_create
    devil_create,  // 130 devil_create
    satan_create,  // 131 satan_create
    umu_dabrutu_create,  // 132 umu_dabrutu_create
    urmahlullu_create,  // 133 urmahlullu_create
    ugallu_create,  // 134 ugallu_create
    kuusarikku_create,  // 135 kuusarikku_create
    girtablilu_create,  // 136 girtablilu_create
    kulullu_create,  // 137 kulullu_create
    mushnahhu_create,  // 138 mushnahhu_create
    laham_create,  // 139 laham_create
    ushumgallu_create,  // 140 ushumgallu_create
    ushum_create,  // 141 ushum_create
    mushhusu_create,  // 142 mushhusu_create
    miniboss_create,  // 143 miniboss_create
    creature144_create,  // 144 creature144_create
    creature145_create,  // 145 creature145_create
    room_overlay_spawner_create,  // 146 room_overlay_spawner_create
    gim_shatter_wall_create,  // 147 gim_shatter_wall_create
    gim_stay_trigger_create,  // 148 gim_stay_trigger_create
    gim_reward_spawner_create,  // 149 gim_reward_spawner_create
    gim_moving_platform_create,  // 150 gim_moving_platform_create
    gim_warp_zone_create,  // 151 gim_warp_zone_create
    gim_warp_key_zone_create,  // 152 gim_warp_key_zone_create
    gim_effect_emitter_create,  // 153 gim_effect_emitter_create
    creature154_create,  // 154 creature154_create
    gim_sound_emitter_create,  // 155 gim_sound_emitter_create
    gim_input_zone_create,  // 156 gim_input_zone_create
    gim_shaking_panel_create,  // 157 gim_shaking_panel_create
    gim_talk_point_create,  // 158 gim_talk_point_create
    gim_examine_point_create,  // 159 gim_examine_point_create
    gim_warp_gate_create,  // 160 gim_warp_gate_create
    creature161_create,  // 161 creature161_create
    creature162_create,  // 162 creature162_create
    gim_decoration_create,  // 163 gim_decoration_create
    gim_pulse_trigger_create,  // 164 gim_pulse_trigger_create
    gim_rising_gate_create,  // 165 gim_rising_gate_create
    chi_you_row_create,  // 166 chi_you_row_create
    gim_hit_box_zone_create,  // 167 gim_hit_box_zone_create
    gim_pendulum_create,  // 168 gim_pendulum_create
    gim_push_block_create,  // 169 gim_push_block_create
    gim_push_block_switch_create,  // 170 gim_push_block_switch_create
    creature171_create,  // 171 creature171_create
    gim_tumbling_block_create,  // 172 gim_tumbling_block_create
    gim_message_trigger_create,  // 173 gim_message_trigger_create
    gim_ambient_particles_create,  // 174 gim_ambient_particles_create
    gim_falling_sprite_create,  // 175 gim_falling_sprite_create
    gim_picture_create,  // 176 gim_picture_create
    gim_countdown_timer_create,  // 177 gim_countdown_timer_create
    gim_overlap_trigger_create,  // 178 gim_overlap_trigger_create
    balance13_create,  // 179 balance13_create
    gim_blast_create,  // 180 gim_blast_create
    gim_pickup_create,  // 181 gim_pickup_create
    gim_examine_area_create,  // 182 gim_examine_area_create
    gim_flag_switch_create,  // 183 gim_flag_switch_create
    gim_event_zone_create,  // 184 gim_event_zone_create
    gim_push_block_b_create,  // 185 gim_push_block_b_create
    laser16_create,  // 186 laser16_create
    gim_turn_mechanism_create,  // 187 gim_turn_mechanism_create
    gim_reverb_create,  // 188 gim_reverb_create
    gim_sound_source_create,  // 189 gim_sound_source_create
    gim_sound_source_control_create,  // 190 gim_sound_source_control_create
    gim_caption_create,  // 191 gim_caption_create
    gim_field_entry_gate_b_create,  // 192 gim_field_entry_gate_b_create
    gim_music_switch_create,  // 193 gim_music_switch_create
    gim_state_wait_create,  // 194 gim_state_wait_create
    gim_map_marker_create,  // 195 gim_map_marker_create
    gim_entrance_create,  // 196 gim_entrance_create
    gim_timer_task_create,  // 197 gim_timer_task_create
    creature198_create,  // 198 creature198_create
    gim_random_spawner_create,  // 199 gim_random_spawner_create
    gim_caption_override_create,  // 200 gim_caption_override_create
    gim_field_gate_create,  // 201 gim_field_gate_create
    gim_field_entry_gate_create,  // 202 gim_field_entry_gate_create
    gim_condition_bit_create,  // 203 gim_condition_bit_create
};

// An inert object: no callbacks, so it lives, unseen and unmoving, until its
// list is destroyed (every entry of the table is built; tests place it).
void obj_type_pending_create(Task*) {}

// Tells the player from other tasks by its creator, so it holds for as long as the task's
// create_fn keeps the value player_create. No number from object_type_table is involved, as the
// player has none there.
bool solid_is_player(const Task* t)
{
    // The null test comes first and ends the expression, so a missing task is simply not the
    // player and create_fn is not read through a null pointer.
    return t && t->create_fn == player_create;
}

// What a creature body of the given owner weighs on a span; 0 for owners that
// weigh nothing.
float solid_body_weight(const Task* owner)
{
    // Unlike solid_is_player, this reads the owner without a null test, so the caller must pass an
    // existing task. The creators compared below are separate functions, so at most one test
    // matches and their order does not affect the result. A creator wrapped in another function
    // has a different address and would fall through to 0. A new object type also weighs 0 until
    // it gets a test here; an entry in the table is not enough.
    TaskFn fn = owner->create_fn;
    // Type 28 in the table. The weights matter relative to one another: two of these make 16, more
    // than one lizardman at 12 but far less than a behemoth at 50.
    if (fn == maskman_create)
        return 8.0f;
    // Type 92, one and a half times the weight of a maskman.
    if (fn == lizardman_create)
        return 12.0f;
    // Type 126, the heaviest of the fixed weights: four lizardmen together reach 48 and still
    // weigh less.
    if (fn == behemoth_create)
        return 50.0f;
    // Type 124, the lightest of the fixed weights. The test is on the spawner's own creator, so a
    // task that carries a different create_fn does not get this weight through it.
    if (fn == mudman_spawner_create)
        return 6.0f;
    // Type 172, the one kind here whose weight differs from object to object, since it is worked
    // out from the task's own data and not from the creator alone.
    if (fn == gim_tumbling_block_create) {
        // The float at index 5 is an offset to a base of 200, not the weight itself: 0 gives 200,
        // 100 gives 300, and -150 gives 50, as much as a behemoth. It is read again on each call,
        // so a change to it counts from the next call on. Code that uses this float for something
        // else in a tumbling block would change its weight too.
        float w = 200.0f + owner->floats[5];
        // Keeps the weight from going negative, so that a block cannot lighten a span: an offset
        // of -250 would make -50 and gives 0 instead, and -200 gives exactly 0. A value that is
        // not a number fails the comparison and also ends as 0.
        return w > 0.0f ? w : 0.0f;
    }
    // Reached by owners that match none of the tests above. The player is among them, as
    // player_create is not tested here, so a caller that wants the player to weigh something has
    // to handle that itself, for example with solid_is_player.
    return 0.0f;
}
