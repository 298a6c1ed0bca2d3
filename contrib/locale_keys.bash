# bash completion for locale_keys: commands, each command's options until
# they are given, format names (after --format and --format=),
# directories after -C and -o, the project's branches and tags after
# --since (and --since=), and files to import. Plain bash is enough;
# bash-completion's helpers are not needed.
_locale_keys() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local before=${COMP_WORDS[COMP_CWORD - 2]}
  local command="" given=" " dir=. word i
  # The words before the one being completed. With '=' in COMP_WORDBREAKS
  # (bash's default), "--format=gnu" comes as "--format" "=" "gnu".
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
      continue
    fi
    case $word in
      -C | -o | --format | --since)  # and its value
        given+="$word "
        ((i++))
        [[ $word == -C ]] && dir=${COMP_WORDS[i]} ;;
      --format=* | --since=*) given+="${word%%=*} " ;;
      -*) given+="$word " ;;
    esac
    # "--format" "=" "gnu": the value follows the "=".
    [[ ($word == --format || $word == --since) && ${COMP_WORDS[i]} == = ]] && ((i++))
  done

  local formats="text gnu json sarif"
  [[ $command == stats ]] && formats="text json html"
  [[ $command == export ]] && formats="po xliff xliff2"
  COMPREPLY=()
  # The value of an option: after "--format " or "-C ", after "--format="
  # split at "=" (the text to complete is what follows the "="), or in one
  # word where "=" does not split.
  local option="" value=$cur prefix=""
  if [[ $cur == = ]]; then
    option=$prev value=""
  elif [[ $prev == = ]]; then
    option=$before
  elif [[ $cur == --format=* || $cur == --since=* ]]; then
    option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
  elif [[ $prev == -C || $prev == -o || $prev == --format || $prev == --since ]]; then
    option=$prev
  fi
  if [[ -n $command && $option == --format ]]; then
    [[ $command == fix || $command == import || $command == lsp ]] && return
    COMPREPLY=($(compgen -P "$prefix" -W "$formats" -- "$value"))
    return
  fi
  if [[ -n $command && $option == --since ]]; then
    [[ $command == lint || $command == stats ]] || return
    # The branches and tags of the project's repository (-C's, without the
    # backslashes and quotes it was typed with), matched here and not by
    # compgen -W, which would expand what a ref's name holds.
    dir=${dir//\\/}
    dir=${dir#[\"\']}
    dir=${dir%[\"\']}
    local ref
    while IFS= read -r ref; do
      [[ $ref == "$value"* ]] && COMPREPLY+=("$prefix$ref")
    done < <(git -C "$dir" for-each-ref --format='%(refname:short)' refs/heads refs/tags 2>/dev/null)
    return
  fi
  if [[ -n $command && ($option == -C || $option == -o) ]]; then
    # A name typed with a backslash or an opening quote is matched without it.
    value=${value//\\/}
    value=${value#[\"\']}
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$value"))
    return
  fi

  local offer=""
  case $command in
    "")
      if [[ $cur == -* ]]; then offer="--help --version"; else offer="check lint fix stats export import lsp"; fi ;;
    check) offer="-C --format --help" ;;
    stats) offer="-C --format --since --help" ;;
    lint) offer="-C --format --strict --since --help" ;;
    lsp) offer="-C --verbose --help" ;;
    fix) offer="-C --add-missing --remove-unused --remove-stale --write --help" ;;
    export) offer="-C --format -o --no-location --help" ;;
    import)
      if [[ $cur != -* ]]; then  # the files to import
        local IFS=$'\n'
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
      fi
      offer="-C --write --include-fuzzy --help" ;;
    *) return ;;
  esac
  local left=()
  for word in $offer; do
    [[ $given == *" $word "* ]] || left+=("$word")
  done
  COMPREPLY=($(compgen -W "${left[*]}" -- "$cur"))
}
complete -F _locale_keys locale_keys
