#pragma once

class QScriptEngine;

// Sets the global constructors DamerauLeven, JaroWinkler and DiceCoefficient on `engine`, in this
// order, replacing existing properties of those names but keeping their flags.
//
// Each object made by a constructor, called with or without `new`, owns a workspace of its
// measure; the engine's garbage collection releases it. DamerauLeven offers distance(a, b, max =
// 1000) and similarity(a, b), the other two similarity(a, b). The strings are converted, trimmed
// and their inner white space reduced to one blank; DamerauLeven and JaroWinkler then compare
// their first 256 units, and read no further into a long string than that needs. Too few
// arguments, a method called on an object its constructor did not make, and a call that cannot
// get its memory raise script errors.
void registerSimilarityScriptFunctions(QScriptEngine *engine);
