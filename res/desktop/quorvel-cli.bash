# bash completion for quorvel-cli
_quorvel_cli()
{
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    # Bash splits "--format=j" at the "=": the value follows an "=" word.
    if [ "$cur" = "=" ] && [ "$prev" = "--format" ]; then
        COMPREPLY=(jsonl text)
        return 0
    fi
    if [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ] && [ "${COMP_WORDS[COMP_CWORD-2]}" = "--format" ]; then
        COMPREPLY=($(compgen -W "jsonl text" -- "$cur"))
        return 0
    fi

    case "$prev" in
        --profile|--credentials)
            COMPREPLY=($(compgen -f -- "$cur"))
            return 0
            ;;
        --map|--smb-port|--smb-timeout)
            return 0
            ;;
        --format)
            COMPREPLY=($(compgen -W "jsonl text" -- "$cur"))
            return 0
            ;;
    esac

    case "$cur" in
        --format=*)
            COMPREPLY=($(compgen -W "--format=jsonl --format=text" -- "$cur"))
            ;;
        --*)
            COMPREPLY=($(compgen -W "--info --json --profile --map --yes --dry-run --undo --force --list-runs --format=jsonl --format=text --quiet --version --credentials --smb-port --smb-timeout --help --" -- "$cur"))
            ;;
        /p*|/o*|/f*)
            # The value follows the letter directly: complete the path after it.
            local flag=${cur:0:2} rest=${cur:2}
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$rest"))
            COMPREPLY=("${COMPREPLY[@]/#/$flag}")
            compopt -o filenames 2>/dev/null
            ;;
        /*)
            if [ ${#cur} -le 1 ]; then
                COMPREPLY=($(compgen -W "/c /d /q /t /n /p /s /r /o /f" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        *)
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
            ;;
    esac
    return 0
}
complete -F _quorvel_cli quorvel-cli
