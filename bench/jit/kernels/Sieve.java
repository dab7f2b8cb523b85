// Sieve of Eratosthenes over 1,000,000 numbers, repeated.
public class Sieve {
    static int sieve(boolean[] composite) {
        int n = composite.length, count = 0;
        for (int i = 0; i < n; i++) composite[i] = false;
        for (int i = 2; i < n; i++) {
            if (composite[i]) continue;
            count++;
            for (int j = i + i; j < n; j += i) composite[j] = true;
        }
        return count;
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 60;
        boolean[] composite = new boolean[1000000];
        long sum = 0;
        for (int r = 0; r < rounds; r++) sum += sieve(composite);
        System.out.println("sieve " + sum);
    }
}
