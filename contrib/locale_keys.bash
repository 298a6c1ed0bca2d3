# bash completion for locale_keys: commands, their options, format names,
# and directories after -C.
_locale_keys() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local formats="text gnu json sarif"
  [[ ${COMP_WORDS[1]} == stats ]] && formats="text json html"
  [[ ${COMP_WORDS[1]} == export ]] && formats="po xliff xliff2"
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -C) ((i++)) ;;
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    -C | -o) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "$formats" -- "$cur")); return ;;
  esac
  case $cur in
    --format=*) COMPREPLY=($(compgen -W "$formats" -- "${cur#--format=}")); return ;;
  esac
  case $command in
    "") COMPREPLY=($(compgen -W "check lint fix stats export import --help --version" -- "$cur")) ;;
    check) COMPREPLY=($(compgen -W "-C --format --help" -- "$cur")) ;;
    lint) COMPREPLY=($(compgen -W "-C --format --strict --help" -- "$cur")) ;;
    stats) COMPREPLY=($(compgen -W "-C --format --help" -- "$cur")) ;;
    fix) COMPREPLY=($(compgen -W "-C --add-missing --remove-unused --remove-stale --write --help" -- "$cur")) ;;
    export) COMPREPLY=($(compgen -W "-C --format -o --no-location --help" -- "$cur")) ;;
    import)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-C --write --include-fuzzy --help" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi
      ;;
  esac
}
complete -F _locale_keys locale_keys
