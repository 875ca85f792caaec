// The similarity constructors that the plug-in gives to scripts.
var damerau = new DamerauLeven();
var jaro = new JaroWinkler();
var dice = new DiceCoefficient();
var pairs = [["MARTHA", "MARHTA"], ["DIXON", "DICKSONX"], ["night", "nacht"]];
for (var i = 0; i < pairs.length; ++i) {
    var a = pairs[i][0], b = pairs[i][1];
    print(a, b,
          "distance", damerau.distance(a, b),
          "Jaro-Winkler", jaro.similarity(a, b).toFixed(4),
          "Dice", dice.similarity(a, b).toFixed(4));
}
