

/* A call that ends the input with neither semicolon nor newline. */
GetLocaleText("last")
