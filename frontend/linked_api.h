// The exports of an engine linked into the program (the command line, the
// benchmarks), for the shared core. Only for targets that link mirvek_ime.
#ifndef MIRVEK_FRONTEND_LINKED_API_H
#define MIRVEK_FRONTEND_LINKED_API_H

#include "frontend/engine.h"

namespace mirvek::frontend {

// Fills the table straight from the linked symbols, so every slot is set and both hasRequired and
// hasCompositions hold. No lookup by name and no fallback to the older to_trad name is needed.
inline EngineApi linkedApi() {
    // C++20 designated initializers must name the fields in EngineApi's declaration order, so a
    // field added to EngineApi needs its entry here at the matching place. A field left out would
    // keep its null default, and the Engine methods would then treat that export as missing even
    // though the program links it.
    return {
        .load = mirvek_ime_load,
        .free = mirvek_ime_free,
        .freeString = mirvek_ime_free_string,
        .query = mirvek_ime_query,
        .learn = mirvek_ime_learn,
        .classify = mirvek_ime_classify,
        .classifyWith = mirvek_ime_classify_with,
        .punct = mirvek_ime_punct,
        .punctReset = mirvek_ime_punct_reset,
        .toScript = mirvek_ime_to_script,
        .script = mirvek_ime_script,
        .cycleScript = mirvek_ime_cycle_script,
        .compose = mirvek_ime_compose,
        .setScript = mirvek_ime_set_script,
        .fuzzy = mirvek_ime_fuzzy,
        .setFuzzy = mirvek_ime_set_fuzzy,
        .setSentences = mirvek_ime_set_sentences,
        .userRemove = mirvek_ime_user_remove,
        .addBlacklist = mirvek_ime_add_blacklist,
        .compositionNew = mirvek_ime_composition_new,
        .compositionFree = mirvek_ime_composition_free,
        .compositionCompose = mirvek_ime_composition_compose,
        .compositionPick = mirvek_ime_composition_pick,
        .compositionUnpick = mirvek_ime_composition_unpick,
        .compositionCommit = mirvek_ime_composition_commit,
        .compositionReset = mirvek_ime_composition_reset,
        .splitSyllables = mirvek_ime_split_syllables,
        .setShuangpin = mirvek_ime_set_shuangpin,
        .shuangpin = mirvek_ime_shuangpin,
        .shuangpinToPinyin = mirvek_ime_shuangpin_to_pinyin,
        .lastError = mirvek_ime_last_error,
        .wubiCandidates = mirvek_ime_wubi_candidates,
        .wubiPinyin = mirvek_ime_wubi_pinyin,
        .wubiLearn = mirvek_ime_wubi_learn,
        .emoji = mirvek_ime_emoji,
        .customPhrasePath = mirvek_ime_custom_phrase_path,
        .setCustomPhrases = mirvek_ime_set_custom_phrases,
        .customPhrases = mirvek_ime_custom_phrases,
        .pinyinFor = mirvek_ime_pinyin_for,
        .compositionPredict = mirvek_ime_composition_predict,
        .compositionFollow = mirvek_ime_composition_follow,
    };
}

} // namespace mirvek::frontend

#endif
