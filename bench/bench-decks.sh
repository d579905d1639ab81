# The decks the side-by-side benchmarks use: the valid decks of ../shared/corpus (or
# $DW_CORPUS) with 1 to 50 slides. Sourced; fills the array "decks" and sets "corpus".
corpus=${DW_CORPUS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/../shared/corpus}
decks=()
while IFS=$'\t' read -r path _ _ _ _ _ _ notes; do
  n=$(grep -oE 'slides=[0-9]+' <<<"$notes" | cut -d= -f2 || true)
  [[ -n "$n" && "$n" -ge 1 && "$n" -le 50 ]] || continue
  grep -qiE 'encrypted|corrupt' <<<"$notes" && continue
  decks+=("$corpus/$path")
done < <(tail -n +2 "$corpus/MANIFEST.tsv")
