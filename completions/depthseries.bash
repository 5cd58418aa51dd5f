# bash completion for depthseries
_depthseries() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local opts="-d --depth -o --out-dir --format --output --nodes --plot
    --plot-size --plot-title --colour-range --depth-range --time-range
    --trumpet-years --site --attribute --thaw --active-layer --yearly
    --permafrost --zaa-threshold --min-coverage --observations --scores
    --min-day-coverage --time-offset --debug -h --help -V --version"
  case $prev in
    -d|--depth|--zaa-threshold|--min-coverage|--site|--attribute|--plot-size|--plot-title|--colour-range|--depth-range|--time-range|--trumpet-years|--min-day-coverage|--time-offset)
      return 0 ;;
    -o|--out-dir)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return 0 ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "text csv netcdf gtnp" -- "$cur"); return 0 ;;
    --plot)
      mapfile -t COMPREPLY < <(compgen -W "section: series: trumpet:" -- "$cur")
      compopt -o nospace 2>/dev/null; return 0 ;;
    --output|--thaw|--active-layer|--yearly|--permafrost|--observations|--scores)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return 0 ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$opts" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _depthseries depthseries
