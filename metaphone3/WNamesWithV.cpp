#include "Metaphone3.h"

namespace {

// Names in which the initial W may be said as a V, by length; a word that begins with one matches.
constexpr char wNamesWithV4[][5] = {"WOLF", "WEIS", "WAHL", "WALZ", "WEIL", "WERT", "WINE", "WILK",
                                    "WALT", "WOLL", "WADA", "WULF", "WEHR", "WURM", "WYSE", "WENZ",
                                    "WIRT", "WOLK", "WEIN", "WYSS", "WASS", "WANN", "WINT", "WINK",
                                    "WILE", "WIKE", "WIER", "WELK", "WISE"};
constexpr char wNamesWithV5[][6] = {
    "WIRTH", "WIESE", "WITTE", "WENTZ", "WOLFF", "WENDT", "WERTZ", "WILKE", "WALTZ",
    "WEISE", "WOOLF", "WERTH", "WEESE", "WURTH", "WINES", "WARGO", "WIMER", "WISER",
    "WAGER", "WILLE", "WILDS", "WAGAR", "WERTS", "WITTY", "WIENS", "WIEBE", "WIRTZ",
    "WYMER", "WULFF", "WIBLE", "WINER", "WIEST", "WALKO", "WALLA", "WEBRE", "WEYER",
    "WYBLE", "WOMAC", "WILTZ", "WURST", "WOLAK", "WELKE", "WEDEL", "WEIST", "WYGAN",
    "WUEST", "WEISZ", "WALCK", "WEITZ", "WYDRA", "WANDA", "WILMA", "WEBER"};
constexpr char wNamesWithV6[][7] = {
    "WETZEL", "WEINER", "WENZEL", "WESTER", "WALLEN", "WENGER", "WALLIN", "WEILER", "WIMMER",
    "WEIMER", "WYRICK", "WEGNER", "WINNER", "WESSEL", "WILKIE", "WEIGEL", "WOJCIK", "WENDEL",
    "WITTER", "WIENER", "WEISER", "WEXLER", "WACKER", "WISNER", "WITMER", "WINKLE", "WELTER",
    "WIDMER", "WITTEN", "WINDLE", "WASHER", "WOLTER", "WILKEY", "WIDNER", "WARMAN", "WEYANT",
    "WEIBEL", "WANNER", "WILKEN", "WILTSE", "WARNKE", "WALSER", "WEIKEL", "WESNER", "WITZEL",
    "WROBEL", "WAGNON", "WINANS", "WENNER", "WOLKEN", "WILNER", "WYSONG", "WYCOFF", "WUNDER",
    "WINKEL", "WIDMAN", "WELSCH", "WEHNER", "WEIGLE", "WETTER", "WUNSCH", "WHITTY", "WAXMAN",
    "WILKER", "WILHAM", "WITTIG", "WITMAN", "WESTRA", "WEHRLE", "WASSER", "WILLER", "WEGMAN",
    "WARFEL", "WYNTER", "WERNER", "WAGNER", "WISSER"};
constexpr char wNamesWithV7[][8] = {
    "WISEMAN", "WINKLER", "WILHELM", "WELLMAN", "WAMPLER", "WACHTER", "WALTHER", "WYCKOFF",
    "WEIDNER", "WOZNIAK", "WEILAND", "WILFONG", "WIEGAND", "WILCHER", "WIELAND", "WILDMAN",
    "WALDMAN", "WORTMAN", "WYSOCKI", "WEIDMAN", "WITTMAN", "WIDENER", "WOLFSON", "WENDELL",
    "WEITZEL", "WILLMAN", "WALDRUP", "WALTMAN", "WALCZAK", "WEIGAND", "WESSELS", "WIDEMAN",
    "WOLTERS", "WIREMAN", "WILHOIT", "WEGENER", "WOTRING", "WINGERT", "WIESNER", "WAYMIRE",
    "WHETZEL", "WENTZEL", "WINEGAR", "WESTMAN", "WYNKOOP", "WALLICK", "WURSTER", "WINBUSH",
    "WILBERT", "WALLACH", "WEISSER", "WEISNER", "WINDERS", "WILLMON", "WILLEMS", "WIERSMA",
    "WACHTEL", "WARNICK", "WEIDLER", "WALTRIP", "WHETSEL", "WHELESS", "WELCHER", "WALBORN",
    "WILLSEY", "WEINMAN", "WAGAMAN", "WOMMACK", "WINGLER", "WINKLES", "WIEDMAN", "WHITNER",
    "WOLFRAM", "WARLICK", "WEEDMAN", "WHISMAN", "WINLAND", "WEESNER", "WARTHEN", "WETZLER",
    "WENDLER", "WALLNER", "WOLBERT", "WITTMER", "WISHART", "WILLIAM"};
constexpr char wNamesWithV8[][9] = {
    "WESTPHAL", "WICKLUND", "WEISSMAN", "WESTLUND", "WOLFGANG", "WILLHITE", "WEISBERG", "WALRAVEN",
    "WOLFGRAM", "WILHOITE", "WECHSLER", "WENDLING", "WESTBERG", "WENDLAND", "WININGER", "WHISNANT",
    "WESTRICK", "WESTLING", "WESTBURY", "WEITZMAN", "WEHMEYER", "WEINMANN", "WISNESKI", "WHELCHEL",
    "WEISHAAR", "WAGGENER", "WALDROUP", "WESTHOFF", "WIEDEMAN", "WASINGER", "WINBORNE"};
constexpr char wNamesWithV9[][10] = {
    "WHISENANT", "WEINSTEIN", "WESTERMAN", "WASSERMAN", "WITKOWSKI", "WEINTRAUB", "WINKELMAN",
    "WINKFIELD", "WANAMAKER", "WIECZOREK", "WIECHMANN", "WOJTOWICZ", "WALKOWIAK", "WEINSTOCK",
    "WILLEFORD", "WARKENTIN", "WEISINGER", "WINKLEMAN", "WILHEMINA"};
constexpr char wNamesWithV10[][11] = {
    "WISNIEWSKI", "WUNDERLICH", "WHISENHUNT", "WEINBERGER", "WROBLEWSKI", "WAGUESPACK",
    "WEISGERBER", "WESTERVELT", "WESTERLUND", "WASILEWSKI", "WILDERMUTH", "WESTENDORF",
    "WESOLOWSKI", "WEINGARTEN", "WINEBARGER", "WESTERBERG", "WANNAMAKER", "WEISSINGER"};

} // namespace

// "weber", "wolfgang", "waxman"
bool Metaphone3::isWNameWithV() const
{
    return beginsWith("WEE", "WIX", "WAX") || inListAtIndex(0, wNamesWithV4) ||
           inListAtIndex(0, wNamesWithV5) || inListAtIndex(0, wNamesWithV6) ||
           inListAtIndex(0, wNamesWithV7) || inListAtIndex(0, wNamesWithV8) ||
           inListAtIndex(0, wNamesWithV9) || inListAtIndex(0, wNamesWithV10) ||
           beginsWith("WALDSCHMIDT", "WEINGARTNER", "WINEBRENNER") || beginsWith("WOLFENBARGER") ||
           beginsWith("WOJCIECHOWSKI");
}
