# bash completion for snmpcfg-check and snmpcfg-set                -*- shell-script -*-
#
# The options, their values and the default settings folder are read from the
# program's own --help each time, so that they are those of the program that
# runs. Addresses are the names of the settings files in the folder given
# with --folder, or in the default folder. File names are never expanded as
# shell words: a file named "$(...)" stays a name.

# Fills _snmpcfg_options (every option), _snmpcfg_value (option -> what its
# value is: FILE, DIR, a|b|c, or another word) and _snmpcfg_folder (the
# default folder) from the help of the program $1.
_snmpcfg_read_help()
{
    local program=$1 help line short long value
    help=$("$program" --help 2>/dev/null) || return 1
    _snmpcfg_options=()
    _snmpcfg_value=()
    local pattern='^ +(-([A-Za-z]), )?--([a-z][a-z-]*)(=([^ ]+))?'
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        short=${BASH_REMATCH[2]} long=${BASH_REMATCH[3]} value=${BASH_REMATCH[5]}
        _snmpcfg_options+=("--$long")
        [[ $short ]] && _snmpcfg_options+=("-$short")
        if [[ $value ]]; then
            _snmpcfg_value["--$long"]=$value
            [[ $short ]] && _snmpcfg_value["-$short"]=$value
        fi
    done <<<"$help"
    # "(default: the dialog's, FOLDER)" or "..., FOLDER beside the program)"
    local flat=${help//$'\n'/ }
    _snmpcfg_folder=
    pattern="\(default: the dialog's, +([^)]*[^ )]) *\)"
    [[ $flat =~ $pattern ]] || return 0
    _snmpcfg_folder=${BASH_REMATCH[1]}
    if [[ $_snmpcfg_folder == *" beside the program" ]]; then
        local path
        path=$(type -P -- "$program") && path=$(readlink -f -- "$path") || return 0
        _snmpcfg_folder=${path%/*}/${_snmpcfg_folder% beside the program}
    fi
}

# The words of $2 (a list such as "v1|v2c|v3") that begin with $1.
_snmpcfg_words()
{
    local word
    local IFS='|'
    for word in $2; do
        [[ $word == "$1"* ]] && COMPREPLY+=("$word")
    done
}

# The addresses that have a settings file in the folder given on the command
# line, or in the default folder, and begin with $1.
_snmpcfg_addresses()
{
    local folder=$_snmpcfg_folder i file name
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --folder | -f) folder=${words[i + 1]} ;;
            --folder=*) folder=${words[i]#--folder=} ;;
            -f?*) folder=${words[i]#-f} ;;
        esac
    done
    [[ $folder ]] || return
    __expand_tilde_by_ref folder
    for file in "${folder%/}"/*.cfg; do
        [[ -e $file || -L $file ]] || continue
        name=${file##*/}
        name=${name%.cfg}
        [[ $name == "$1"* ]] && COMPREPLY+=("$name")
    done
    compopt -o filenames 2>/dev/null
}

_snmpcfg_fleet()
{
    local cur prev words cword split
    _init_completion -s || return
    local -a _snmpcfg_options
    local -A _snmpcfg_value
    local _snmpcfg_folder
    _snmpcfg_read_help "$1" || return

    local value=${_snmpcfg_value[$prev]-}
    if [[ $value ]]; then
        case $value in
            FILE) _filedir ;;
            DIR) _filedir -d ;;
            *'|'*) _snmpcfg_words "$cur" "$value" ;;
        esac
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        local option
        local -A offered
        for option in "${_snmpcfg_options[@]}"; do
            [[ $option == "$cur"* && ! ${offered[$option]-} ]] || continue
            offered[$option]=1
            COMPREPLY+=("$option")
        done
        return
    fi
    _snmpcfg_addresses "$cur"
} &&
    complete -F _snmpcfg_fleet snmpcfg-check snmpcfg-set

# ex: filetype=sh
