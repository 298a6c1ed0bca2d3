GetLocaleText( "blank");
GetLocaleText(key);
GetLocaleText("a\"b");
GetLocaleText("");
GetLocaleText("unclosed
MyGetLocaleText("prefix");
/* GetLocaleText("comment") */
