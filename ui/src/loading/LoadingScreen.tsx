/** One line of small muted text centred on the whole window. */
export function LoadingScreen({ text }: { text: string }) {
  return (
    <div className="flex min-h-screen items-center justify-center bg-canvas">
      <p className="text-sm text-muted">{text}</p>
    </div>
  );
}

export const kDealingIn = "Dealing in…";
export const kSeatingTheField = "Seating the field…";
