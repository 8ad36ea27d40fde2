import type { ReleaseNoteBlock } from "./releaseNotes";

/** Drawn as text: notes come from the update server and never become markup. */
export function ReleaseNotes({ blocks }: { blocks: ReleaseNoteBlock[] }) {
  return (
    <div className="release-notes">
      {blocks.map((block, index) =>
        block.kind === "lead" ? (
          <p key={index}>{block.text}</p>
        ) : (
          <ul key={index}>
            {block.items.map((item, at) => (
              <li key={at}>{item}</li>
            ))}
          </ul>
        ),
      )}
    </div>
  );
}
