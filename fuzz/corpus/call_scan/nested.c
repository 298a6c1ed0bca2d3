/* Calls nested as arguments of other calls, and a key chosen between two literals. */
FormatLocaleText(o, FormatLocaleText(i, "inner"), "outer");
FormatLocaleText(b, n, GetLocaleText("both"));
GetLocaleText(c ? "a" : "b");
