/* Scan input with plain calls, then a two-argument format call sharing its line with another
   literal. */
puts(GetLocaleText("known"));
puts(GetLocaleText("missing"));
FormatLocaleText(buf, sizeof buf, "also_known", n);
FormatLocaleText(buf, n); puts("later");
